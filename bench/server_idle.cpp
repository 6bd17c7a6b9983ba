// The figure a door server lives by: many rlogin callers at once, each on a node of its own,
// typing nothing at the start prompt. The server and its doors together: their CPU over a
// stretch past one status-line minute, their wake-ups, and the memory they hold (each one's
// share of what it maps, so the binary's pages count once). Then, in the same run, a few DOS
// emulators at their prompts, as a server of DOS doors would run one per caller.
//
//   bench_server_idle [CALLERS]      (100 by default; 1000 wants descriptors, raised here)
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "dos_emulator.h"
#include "node_process.h"
#include "server_process.h"

namespace {

constexpr int kMeasureSeconds = 65;
constexpr int kEmulators = 10;
constexpr int kEmulatorSeconds = 15;

}  // namespace

int main(int argc, char** argv) {
  const int callers = argc > 1 ? std::atoi(argv[1]) : 100;
  bench::raise_descriptor_limit();
  bench::ServerRun s;
  if (!bench::server_start(s, callers)) {
    std::printf("the server did not start\n");
    return 2;
  }
  std::vector<std::unique_ptr<e2e::Caller>> line(static_cast<size_t>(callers));
  int result = 0;
  for (auto& c : line) {
    c = std::make_unique<e2e::Caller>();
    if (!e2e::caller_connect(*c, s.port, 10000)) result = 2;
    e2e::caller_send(*c, bench::rlogin_handshake("Idle"));
  }
  for (auto& c : line)
    if (!e2e::caller_wait_screen(*c, "PRESS ANY KEY TO START", 120000)) result = 2;
  if (result) std::printf("a caller did not come to the start prompt\n");

  std::vector<pid_t> processes = bench::server_doors(s);
  const size_t doors = processes.size();
  processes.push_back(s.pid);
  std::vector<bench::TaskSample> before;
  for (pid_t p : processes) before.push_back(bench::task_sample(p));
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int64_t cpu_ns = 0, wakeups = 0, memory_kb = 0, server_wakeups = 0;
  for (size_t i = 0; i < processes.size(); ++i) {
    const bench::TaskSample after = bench::task_sample(processes[i]);
    cpu_ns += after.cpu_ns - before[i].cpu_ns;
    wakeups += after.wakeups - before[i].wakeups;
    memory_kb += bench::task_memory_kb(processes[i]);
    if (processes[i] == s.pid) server_wakeups = after.wakeups - before[i].wakeups;
  }
  const double percent = 100.0 * static_cast<double>(cpu_ns) / 1e9 / wall;
  std::printf(
      "%d idle rlogin callers, %zu doors and the server: %.4f%% of one core together, "
      "%.2f wake-ups a second together (the server's own: %.2f)\n",
      callers, doors, percent, static_cast<double>(wakeups) / wall,
      static_cast<double>(server_wakeups) / wall);
  std::printf("memory held together: %.1f MB (%.0f kB a door), over %.1f s\n",
              static_cast<double>(memory_kb) / 1024,
              static_cast<double>(memory_kb) / static_cast<double>(doors ? doors : 1), wall);
  for (auto& c : line) e2e::caller_hang_up(*c);
  if (bench::server_stop(s) != 0) result = 2;
  bench::print_dos_emulators(bench::measure_dos_emulators(kEmulators, kEmulatorSeconds), callers);
  return result;
}
