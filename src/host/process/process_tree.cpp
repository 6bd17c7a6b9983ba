#include "host/process/process_tree.h"

#include <dirent.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace host {
namespace {

struct Entry {
  pid_t parent = -1;
  uint64_t started = 0;
};

// The parent and start time of /proc/PID/stat: the fields after the command's name, which is in
// parentheses and may hold anything, so it is skipped to its last ')'.
bool read_stat(pid_t pid, Entry& e) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  // From the state (field 3): the parent is field 4, the start time field 22.
  const char* at = text.c_str() + close + 2;
  for (int field = 3; field < 22 && *at; ++field) {
    if (field == 4) e.parent = static_cast<pid_t>(std::strtol(at, nullptr, 10));
    while (*at && *at != ' ') ++at;
    while (*at == ' ') ++at;
  }
  if (!*at) return false;
  e.started = std::strtoull(at, nullptr, 10);
  return true;
}

std::map<pid_t, Entry> process_table() {
  std::map<pid_t, Entry> table;
  DIR* d = opendir("/proc");
  if (!d) return table;
  while (dirent* e = readdir(d)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    Entry entry;
    if (pid > 0 && *end == '\0' && read_stat(static_cast<pid_t>(pid), entry))
      table[static_cast<pid_t>(pid)] = entry;
  }
  closedir(d);
  return table;
}

}  // namespace

std::vector<ProcessId> process_descendants(pid_t root) {
  const std::map<pid_t, Entry> table = process_table();
  std::vector<ProcessId> found;
  std::vector<pid_t> parents{root};
  while (!parents.empty()) {
    const pid_t parent = parents.back();
    parents.pop_back();
    for (const auto& [pid, entry] : table) {
      if (entry.parent != parent) continue;
      found.push_back(ProcessId{pid, entry.started});
      parents.push_back(pid);
    }
  }
  return found;
}

void process_signal(const ProcessId& p, int sig) {
  Entry now;
  if (read_stat(p.pid, now) && now.started == p.started) kill(p.pid, sig);
}

}  // namespace host
