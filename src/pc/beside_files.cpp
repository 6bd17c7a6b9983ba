#include "pc/beside_files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace pc {
namespace {

constexpr time_t kLeftoverAgeSeconds = 60;

bool all_digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The program of a name beside target's (base.PID.N.new), or 0 when the name is not one.
pid_t program_of(const std::string& name, const std::string& base) {
  const std::string prefix = base + ".", suffix = ".new";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const std::string middle =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const size_t dot = middle.find('.');
  if (dot == std::string::npos || dot > 9) return 0;
  const std::string pid = middle.substr(0, dot);
  if (!all_digits(pid) || !all_digits(middle.substr(dot + 1))) return 0;
  return static_cast<pid_t>(std::atol(pid.c_str()));
}

bool program_gone(pid_t pid) {
  return kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string beside_name(const std::string& target, int n) {
  return target + "." + std::to_string(getpid()) + "." + std::to_string(n) + ".new";
}

void remove_leftovers_beside(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
  const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    const pid_t pid = program_of(entry->d_name, base);
    if (pid <= 0 || pid == getpid() || !program_gone(pid)) continue;
    const std::string path = folder + entry->d_name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        now - st.st_mtime < kLeftoverAgeSeconds)
      continue;
    unlink(path.c_str());
  }
  closedir(dir);
}

}  // namespace pc
