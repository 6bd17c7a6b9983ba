// What a caller on the line gets from the built binary, over loopback TCP with no local screen:
//   - a key to its echo: the time from a key sent to the first byte of the door's answer, median
//     and 99th percentile, beside a bare echo server's round trip measured the same way in the
//     same run, a key to one and a key to the other in turn, so that whatever else the machine
//     does weighs on both alike (the goal: the door within 1.5 times of it);
//   - a full board redraw ('R'): the time until it has reached the caller whole, and the CPU the
//     door spends on one.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "caller.h"
#include "node_process.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kEchoGoalRatio = 1.5;
constexpr int kEchoSamples = 900;
constexpr int kRedrawSamples = 30;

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
  if (!e2e::caller_wait_bytes(c, before + at_least, 5000)) return -1;
  return ms_since(t);
}

struct EchoTimes {
  std::vector<double> door, bare;
};

// The keys a caller types at the row step, each answered: a row letter and a column digit are
// echoed, the erase symbol wipes both echoes. Each goes to the door and then to the echo server.
EchoTimes echo_times(e2e::Caller& door, e2e::Caller& bare) {
  EchoTimes times;
  for (int i = 0; i < kEchoSamples / 3; ++i) {
    for (const char* key : {"a", "1", "*"}) {
      for (auto [caller, samples] : {std::pair{&door, &times.door}, std::pair{&bare, &times.bare}}) {
        double ms = answer_time(*caller, key);
        if (ms >= 0) samples->push_back(ms);
        e2e::caller_settle(*caller, 2);
      }
    }
  }
  return times;
}

// A process that takes one connection on port and sends every byte back as it comes.
pid_t start_echo_server(int port) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0)
    return -1;
  pid_t pid = fork();
  if (pid == 0) {
    const int fd = accept(listener, nullptr, nullptr);
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
      if (write(fd, buffer, static_cast<size_t>(n)) != n) break;
    _exit(0);
  }
  close(listener);
  return pid;
}

}  // namespace

int main() {
  const std::string folder = bench::node_folder("DOOR-COM1.SYS");
  if (folder.empty()) return 2;
  const int port = e2e::free_tcp_port();
  const pid_t pid = bench::start_headless(
      folder, {"ZIDIVOZO_DISPLAY=none", "ZIDIVOZO_COM1=listen:127.0.0.1:" + std::to_string(port)});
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
    // The same round trip to a bare echo server, on the same machine at the same time.
    const int echo_port = e2e::free_tcp_port();
    const pid_t echo_pid = start_echo_server(echo_port);
    e2e::Caller bare;
    const bench::TaskSample echo_before = bench::task_sample(pid);
    EchoTimes times;
    if (echo_pid > 0 && e2e::caller_connect(bare, echo_port, 5000))
      times = echo_times(caller, bare);
    const bench::TaskSample echo_after = bench::task_sample(pid);
    const std::vector<double>& echo = times.door;
    const std::vector<double>& bare_echo = times.bare;
    e2e::caller_hang_up(bare);
    if (echo_pid > 0) waitpid(echo_pid, nullptr, 0);

    // A redraw: its size first, then how long it takes to reach the caller whole, and its CPU.
    size_t before = caller.received.size();
    e2e::caller_send(caller, "r");
    e2e::caller_settle(caller, 300);
    const size_t redraw_bytes = caller.received.size() - before;
    std::vector<double> redraw;
    const int64_t cpu_before = bench::task_cpu_ns(pid);
    for (int i = 0; i < kRedrawSamples; ++i) {
      double ms = answer_time(caller, "r", redraw_bytes);
      if (ms >= 0) redraw.push_back(ms);
      e2e::caller_settle(caller, 20);
    }
    const double redraw_cpu_ms =
        static_cast<double>(bench::task_cpu_ns(pid) - cpu_before) / 1e6 / kRedrawSamples;

    if (echo.empty() || bare_echo.empty() || redraw.empty()) {
      std::printf("the door or the echo server stopped answering\n");
      result = 2;
    } else {
      const double p50 = percentile(echo, 0.5), p99 = percentile(echo, 0.99);
      const double bare50 = percentile(bare_echo, 0.5), bare99 = percentile(bare_echo, 0.99);
      std::printf("key to echo: median %.3f ms, 99th percentile %.3f ms (%zu keys)\n", p50, p99,
                  echo.size());
      std::printf("the door's CPU per key: %.1f us, %.2f wake-ups\n",
                  static_cast<double>(echo_after.cpu_ns - echo_before.cpu_ns) / 1e3 /
                      static_cast<double>(echo.size()),
                  static_cast<double>(echo_after.wakeups - echo_before.wakeups) /
                      static_cast<double>(echo.size()));
      std::printf(
          "bare echo server: median %.3f ms, 99th percentile %.3f ms: the door %.2f and "
          "%.2f times it (goal %.1f)\n",
          bare50, bare99, p50 / bare50, p99 / bare99, kEchoGoalRatio);
      std::printf(
          "board redraw: reaches the caller in %.3f ms (median, %zu bytes), %.3f ms of "
          "the door's CPU each\n",
          percentile(redraw, 0.5), redraw_bytes, redraw_cpu_ms);
      if (p50 > kEchoGoalRatio * bare50 || p99 > kEchoGoalRatio * bare99) result = 1;
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(folder);
  return result;
}
