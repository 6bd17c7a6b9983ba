// What a caller on the line gets from the built binary, over loopback TCP with no local screen:
//   - a key to its echo: the time from a key sent to the first byte of the door's answer, median
//     and 99th percentile (the goal: under 1 ms at the 99th);
//   - a full board redraw ('R') reaching the caller, median;
//   - the CPU a connected but silent caller costs while the door waits for a key (the goal: at
//     most 0.1% of one core).
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "caller.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kEchoGoalMs = 1.0;
constexpr double kSilentGoalPercent = 0.1;
constexpr int kEchoSamples = 300;
constexpr int kRedrawSamples = 30;
constexpr int kSilentSeconds = 20;

// Time the process has spent on a processor, in nanoseconds.
int64_t cpu_ns(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  int64_t ns = 0;
  stat >> ns;
  return ns;
}

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// Sends the key and waits for the first byte of the answer; its time in ms, or -1.
double answer_time(e2e::Caller& c, const std::string& key, size_t at_least = 1) {
  size_t before = c.received.size();
  auto t = Clock::now();
  e2e::caller_send(c, key);
  while (c.received.size() < before + at_least) {
    if (!e2e::caller_wait_bytes(c, before + at_least, 5000)) return -1;
  }
  return ms_since(t);
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zidivozo-bench-XXXXXX").string();
  char* folder = mkdtemp(pattern.data());
  if (!folder) return 2;
  std::filesystem::copy_file(std::string(ZIDIVOZO_SOURCE_DIR) + "/examples/game.cfg",
                             std::string(folder) + "/game.cfg");
  std::filesystem::copy_file(std::string(ZIDIVOZO_SOURCE_DIR) + "/examples/DOOR-COM1.SYS",
                             std::string(folder) + "/DOOR.SYS");
  int port = e2e::free_tcp_port();

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder) != 0) _exit(2);
    setenv("ZIDIVOZO_DISPLAY", "none", 1);
    setenv("ZIDIVOZO_COM1", ("listen:127.0.0.1:" + std::to_string(port)).c_str(), 1);
    freopen("/dev/null", "r", stdin);
    freopen("/dev/null", "w", stdout);
    execl(ZIDIVOZO_BINARY, "zidivozo", "game.cfg", static_cast<char*>(nullptr));
    _exit(127);
  }
  e2e::Caller caller;
  int result = 0;
  if (!e2e::caller_connect(caller, port, 10000) ||
      !e2e::caller_wait_screen(caller, "PRESS ANY KEY TO START", 60000)) {
    std::printf("the door did not come up for the caller\n");
    result = 2;
  } else {
    e2e::caller_send(caller, " ");
    e2e::caller_wait_screen(caller, "ENTER ROW LETTER", 5000);
    e2e::caller_settle(caller, 300);

    // A row letter and a column digit are echoed; the erase symbol wipes both echoes.
    std::vector<double> echo;
    for (int i = 0; i < kEchoSamples / 3; ++i) {
      for (const char* key : {"a", "1", "*"}) {
        double ms = answer_time(caller, key);
        if (ms >= 0) echo.push_back(ms);
        e2e::caller_settle(caller, 2);
      }
    }

    // A redraw: its size first, then how long it takes to reach the caller whole.
    size_t before = caller.received.size();
    e2e::caller_send(caller, "r");
    e2e::caller_settle(caller, 300);
    size_t redraw_bytes = caller.received.size() - before;
    std::vector<double> redraw;
    for (int i = 0; i < kRedrawSamples; ++i) {
      double ms = answer_time(caller, "r", redraw_bytes);
      if (ms >= 0) redraw.push_back(ms);
      e2e::caller_settle(caller, 20);
    }

    int64_t cpu_before = cpu_ns(pid);
    auto t = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kSilentSeconds));
    double silent_percent =
        100.0 * static_cast<double>(cpu_ns(pid) - cpu_before) / 1e6 / ms_since(t);

    if (echo.empty() || redraw.empty()) {
      std::printf("the door stopped answering\n");
      result = 2;
    } else {
      double p50 = percentile(echo, 0.5), p99 = percentile(echo, 0.99);
      std::printf("key to echo: median %.3f ms, 99th percentile %.3f ms (%zu keys; goal %.1f ms)\n",
                  p50, p99, echo.size(), kEchoGoalMs);
      std::printf("board redraw reaching the caller: median %.3f ms (%zu bytes)\n",
                  percentile(redraw, 0.5), redraw_bytes);
      std::printf("connected silent caller: %.4f%% of one core (goal %.1f%%)\n", silent_percent,
                  kSilentGoalPercent);
      if (p99 >= kEchoGoalMs || silent_percent > kSilentGoalPercent) result = 1;
    }
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  std::filesystem::remove_all(folder);
  return result;
}
