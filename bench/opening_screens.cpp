// What a door costs while its opening screens show: headless nodes, each with a caller connected
// who types nothing, from the presents screen reaching the caller to the start prompt after the
// title (the presents' and the title's pauses, 15 s together). Each door's wake-ups a second (the
// sleeps it chose, as node_process.h counts them) and its share of one core over that stretch;
// fails when a door wakes more than once a second on average.
//
//   bench_opening_screens [NODES]      (10 by default, arriving together)
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "caller.h"
#include "node_process.h"

namespace {

constexpr double kGoalWakeupsPerSecond = 1.0;

struct Node {
  std::string folder;
  pid_t pid = -1;
  std::unique_ptr<e2e::Caller> caller;
  bench::TaskSample at_presents;
  std::chrono::steady_clock::time_point presents_seen;
};

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int nodes = argc > 1 ? std::atoi(argv[1]) : 10;
  std::vector<Node> all(static_cast<size_t>(nodes));
  std::vector<int> ports;
  for (Node& n : all) {
    n.folder = bench::node_folder("DOOR-COM1.SYS");
    const int port = e2e::free_tcp_port();
    ports.push_back(port);
    n.pid = bench::start_headless(
        n.folder,
        {"ZIDIVOZO_DISPLAY=none", "ZIDIVOZO_COM1=listen:127.0.0.1:" + std::to_string(port)});
  }
  int result = 0;
  for (size_t i = 0; i < all.size() && result == 0; ++i) {
    all[i].caller = std::make_unique<e2e::Caller>();
    if (!e2e::caller_connect(*all[i].caller, ports[i], 10000)) result = 2;
  }
  // Each door from the moment its presents screen has reached its caller.
  for (Node& n : all) {
    if (result != 0) break;
    if (!e2e::caller_wait_screen(*n.caller, "p r e s e n t s", 10000)) {
      result = 2;
      break;
    }
    n.at_presents = bench::task_sample(n.pid);
    n.presents_seen = std::chrono::steady_clock::now();
  }
  double wakeups_total = 0, seconds_total = 0, cpu_total = 0, worst = 0;
  for (Node& n : all) {
    if (result != 0) break;
    if (!e2e::caller_wait_screen(*n.caller, "PRESS ANY KEY TO START", 60000)) {
      result = 2;
      break;
    }
    const bench::TaskSample after = bench::task_sample(n.pid);
    const double wall = seconds_since(n.presents_seen);
    const double wakeups = static_cast<double>(after.wakeups - n.at_presents.wakeups);
    wakeups_total += wakeups;
    seconds_total += wall;
    cpu_total += static_cast<double>(after.cpu_ns - n.at_presents.cpu_ns) / 1e9;
    if (wakeups / wall > worst) worst = wakeups / wall;
  }
  if (result == 2) {
    std::printf("a door did not come through its opening screens\n");
  } else {
    const double per_second = wakeups_total / seconds_total;
    std::printf(
        "opening screens, %d doors: %.2f wake-ups a second a door (the most %.2f; goal at most "
        "%.1f), %.4f%% of one core a door, over %.1f s each\n",
        nodes, per_second, worst, kGoalWakeupsPerSecond, 100.0 * cpu_total / seconds_total,
        seconds_total / nodes);
    if (per_second > kGoalWakeupsPerSecond) result = 1;
  }
  for (Node& n : all) {
    if (n.caller) e2e::caller_hang_up(*n.caller);
    kill(n.pid, SIGTERM);
    waitpid(n.pid, nullptr, 0);
    std::filesystem::remove_all(n.folder);
  }
  return result;
}
