// The figure a board with many nodes lives by: a hundred headless nodes at once, each in a folder
// of its own with a caller connected who types nothing, all waiting at the start prompt. Their
// CPU together over a stretch past one status-line minute, their wake-ups, and the memory they
// hold together (each one's share of what they map, so the binary's pages count once).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "caller.h"
#include "node_process.h"

namespace {

constexpr int kNodes = 100;
constexpr int kMeasureSeconds = 65;

struct Node {
  std::string folder;
  int port = 0;
  pid_t pid = -1;
  e2e::Caller caller;
  bench::TaskSample before;
};

}  // namespace

int main() {
  std::vector<Node> nodes(kNodes);
  int result = 0;
  for (Node& n : nodes) {
    n.folder = bench::node_folder("DOOR-COM1.SYS");
    n.port = e2e::free_tcp_port();
    n.pid = bench::start_headless(
        n.folder,
        {"ZIDIVOZO_DISPLAY=none", "ZIDIVOZO_COM1=listen:127.0.0.1:" + std::to_string(n.port)});
    if (!e2e::caller_connect(n.caller, n.port, 10000)) result = 2;
  }
  for (Node& n : nodes)
    if (!e2e::caller_wait_screen(n.caller, "PRESS ANY KEY TO START", 60000)) result = 2;
  if (result) std::printf("a node did not come to its start prompt\n");

  for (Node& n : nodes) n.before = bench::task_sample(n.pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int64_t cpu_ns = 0, wakeups = 0, memory_kb = 0;
  for (const Node& n : nodes) {
    const bench::TaskSample after = bench::task_sample(n.pid);
    cpu_ns += after.cpu_ns - n.before.cpu_ns;
    wakeups += after.wakeups - n.before.wakeups;
    memory_kb += bench::task_memory_kb(n.pid);
  }
  const double percent = 100.0 * static_cast<double>(cpu_ns) / 1e9 / wall;
  std::printf(
      "%d idle nodes with silent callers: %.4f%% of one core together (%.5f%% each), "
      "%.2f wake-ups a second together\n",
      kNodes, percent, percent / kNodes, static_cast<double>(wakeups) / wall);
  std::printf("memory held together: %.1f MB (%.0f kB each), over %.1f s\n",
              static_cast<double>(memory_kb) / 1024, static_cast<double>(memory_kb) / kNodes, wall);

  for (Node& n : nodes) {
    kill(n.pid, SIGTERM);
    waitpid(n.pid, nullptr, 0);
    e2e::caller_hang_up(n.caller);
    std::filesystem::remove_all(n.folder);
  }
  return result;
}
