#include "server/scores_json.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace server {

namespace {

constexpr int kMostMs = 2000;
constexpr size_t kMostBytes = 64 * 1024;

}  // namespace

bool scores_json_run(const std::string& binary, const std::string& table, std::string& json,
                     std::string& why) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    why = std::string("cannot ask for the table: ") + std::strerror(errno);
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    why = std::string("cannot ask for the table: ") + std::strerror(errno);
    close(out[0]);
    close(out[1]);
    return false;
  }
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Its line about a table it cannot read comes back as the reason.
    dup2(out[1], 1);
    dup2(out[1], 2);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    execl(binary.c_str(), "zidivozo", "--scores", "json", table.c_str(), nullptr);
    _exit(127);
  }
  close(out[1]);
  json.clear();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMostMs);
  bool timed_out = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    pollfd p{out[0], POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) == 0) {
      timed_out = true;
      break;
    }
    char buffer[4096];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (json.size() < kMostBytes) json.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (timed_out) {
    why = "the table took too long to read";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || json.empty()) {
    while (!json.empty() && (json.back() == '\n' || json.back() == '\r')) json.pop_back();
    why = json.empty() ? "the table " + table + " cannot be read" : json;
    return false;
  }
  return true;
}

}  // namespace server
