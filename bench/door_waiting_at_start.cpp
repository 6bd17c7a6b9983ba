// The CPU a whole door costs while it waits, in each way a door waits: a local game at "PRESS ANY
// KEY TO START" with no local screen, the same on the sysop's terminal, a connected caller who
// types nothing, and a headless node with three consoles attached. All run at once and are
// measured over the same stretch of real time, a little longer than the status line's minute;
// each must stay at or below 0.005% of one core. The wake-ups a second are printed beside it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "caller.h"
#include "node_process.h"
#include "pty_harness.h"

namespace {

constexpr double kLimitPercent = 0.005;
constexpr int kMeasureSeconds = 65;  // past one refresh of the status line (61.6 s)
constexpr int kConsoles = 3;

struct Waiting {
  std::string name;
  pid_t pid = -1;
  bench::TaskSample before;
};

}  // namespace

int main() {
  std::vector<Waiting> doors;
  std::vector<std::string> folders;
  std::vector<std::unique_ptr<e2e::PtyRun>> terminals;  // the sysop's terminal and the consoles

  folders.push_back(bench::node_folder("DOOR.SYS"));
  doors.push_back(
      {"headless, start prompt", bench::start_headless(folders.back(), {"ZIDIVOZO_DISPLAY=none"})});

  folders.push_back(bench::node_folder("DOOR.SYS"));
  terminals.push_back(std::make_unique<e2e::PtyRun>());
  if (!e2e::pty_start(*terminals.back(), {"game.cfg"}, folders.back())) return 2;
  doors.push_back({"on a terminal, start prompt", terminals.back()->pid});

  folders.push_back(bench::node_folder("DOOR-COM1.SYS"));
  const int port = e2e::free_tcp_port();
  doors.push_back({"headless, silent caller",
                   bench::start_headless(
                       folders.back(), {"ZIDIVOZO_DISPLAY=none", "ZIDIVOZO_COM1=listen:127.0.0.1:" +
                                                                     std::to_string(port)})});
  e2e::Caller caller;
  if (!e2e::caller_connect(caller, port, 10000)) return 2;

  folders.push_back(bench::node_folder("DOOR.SYS"));
  const std::string socket = folders.back() + "/node.sock";
  doors.push_back({"headless node, three consoles",
                   bench::start_headless(folders.back(), {"ZIDIVOZO_DISPLAY=unix:" + socket})});
  for (int i = 0; i < 50 && !std::filesystem::exists(socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = 0; i < kConsoles; ++i) {
    terminals.push_back(std::make_unique<e2e::PtyRun>());
    if (!e2e::pty_start(*terminals.back(), {"--attach", socket}, folders.back())) return 2;
  }

  // Every door past its presents and title screens, at the start prompt.
  int result = 0;
  if (!e2e::caller_wait_screen(caller, "PRESS ANY KEY TO START", 60000)) result = 2;
  for (auto& t : terminals)
    if (!e2e::pty_wait_screen(*t, "PRESS ANY KEY TO START", 60000)) result = 2;
  if (result) std::printf("a door did not come to its start prompt\n");

  for (Waiting& d : doors) d.before = bench::task_sample(d.pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const Waiting& d : doors) {
    const bench::TaskSample after = bench::task_sample(d.pid);
    const double percent = 100.0 * static_cast<double>(after.cpu_ns - d.before.cpu_ns) / 1e9 / wall;
    const double wakes = static_cast<double>(after.wakeups - d.before.wakeups) / wall;
    std::printf("door waiting, %-30s %.4f%% of one core, %.2f wake-ups a second\n",
                (d.name + ":").c_str(), percent, wakes);
    if (percent > kLimitPercent && result == 0) result = 1;
  }
  std::printf("(limit %.3f%% each, over %.1f s)\n", kLimitPercent, wall);

  for (auto& t : terminals) e2e::pty_close(*t);
  for (const Waiting& d : doors) {
    kill(d.pid, SIGTERM);
    waitpid(d.pid, nullptr, 0);
  }
  e2e::caller_hang_up(caller);
  for (const std::string& f : folders) std::filesystem::remove_all(f);
  return result;
}
