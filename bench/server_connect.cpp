// How soon a caller sees the door: from the connection to the door's first byte (the first of its
// presents screen, after the server's zero byte), at 50 new callers a second, each hanging up
// once it has come. A caller the server refuses (its line starts with byte 1: all nodes busy)
// or hangs up on is counted as failed, never as a time.
//
//   bench_server_connect [CALLERS]     (250 by default: five seconds of callers)
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "server_process.h"

namespace {

constexpr int kPerSecond = 50;

struct Pending {
  std::unique_ptr<e2e::Caller> caller;
  int64_t started_us = 0;
  bool done = false;
};

int64_t now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  const int callers = argc > 1 ? std::atoi(argv[1]) : 250;
  bench::raise_descriptor_limit();
  bench::ServerRun s;
  if (!bench::server_start(s, 999)) {
    std::printf("the server did not start\n");
    return 2;
  }
  std::vector<Pending> pending(static_cast<size_t>(callers));
  std::vector<double> ms;
  const int64_t first = now_us();
  int started = 0, failed = 0;
  while (static_cast<int>(ms.size()) + failed < callers) {
    // The next caller when its time has come.
    if (started < callers && now_us() >= first + started * 1000000LL / kPerSecond) {
      Pending& p = pending[static_cast<size_t>(started++)];
      p.caller = std::make_unique<e2e::Caller>();
      p.started_us = now_us();
      if (!e2e::caller_connect(*p.caller, s.port, 5000)) {
        ++failed;
        p.done = true;
        continue;
      }
      e2e::caller_send(*p.caller, bench::rlogin_handshake("Quick"));
    }
    std::vector<pollfd> fds;
    std::vector<Pending*> who;
    for (int i = 0; i < started; ++i) {
      Pending& p = pending[static_cast<size_t>(i)];
      if (p.done) continue;
      fds.push_back({p.caller->fd, POLLIN, 0});
      who.push_back(&p);
    }
    poll(fds.data(), fds.size(), 2);
    for (size_t i = 0; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      Pending& p = *who[i];
      char buffer[4096];
      const ssize_t n = read(p.caller->fd, buffer, sizeof buffer);
      if (n <= 0) {
        ++failed;
        p.done = true;
        e2e::caller_hang_up(*p.caller);
        continue;
      }
      p.caller->received.append(buffer, static_cast<size_t>(n));
      if (p.caller->received[0] != '\0') {
        ++failed;
        p.done = true;
        e2e::caller_hang_up(*p.caller);
        continue;
      }
      // The server's zero byte, then the door's first.
      if (p.caller->received.size() >= 2) {
        ms.push_back(static_cast<double>(now_us() - p.started_us) / 1000.0);
        p.done = true;
        e2e::caller_hang_up(*p.caller);
      }
    }
  }
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) {
    return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
  };
  std::printf(
      "connect to the door's first byte (its presents screen), %zu callers at %d a second: "
      "p50 %.2f ms, p99 %.2f ms, most %.2f ms; %d failed or refused\n",
      ms.size(), kPerSecond, at(0.5), at(0.99), ms.empty() ? 0.0 : ms.back(), failed);
  const int code = bench::server_stop(s);
  return failed == 0 && code == 0 ? 0 : 2;
}
