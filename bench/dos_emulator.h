// The other way to give each caller a DOS door: a PC emulator per caller, the door inside it. The
// benchmarks set the door's own figures beside a few emulators measured in the same run, each at
// its DOS prompt with no sound and no window: the least a door inside one could cost, since a
// door that polls its line keeps the emulated processor busier than a prompt that waits for a
// key. Measured only where the emulator (dosbox) is installed.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "node_process.h"

namespace bench {

struct EmulatorFigures {
  int measured = 0;         // emulators that ran through the stretch
  double core_percent = 0;  // each one's share of one core
  double wakeups = 0;       // each one's wake-ups a second
  double memory_mb = 0;     // each one's proportional set size
};

// Starts `count` emulators, lets them settle, and measures them over `seconds`. Nothing is
// measured (measured 0) when no emulator is installed or none stayed up.
inline EmulatorFigures measure_dos_emulators(int count, int seconds) {
  EmulatorFigures figures;
  if (std::system("command -v dosbox >/dev/null 2>&1") != 0) return figures;
  std::string folder = (std::filesystem::temp_directory_path() / "zidivozo-emu-XXXXXX").string();
  if (!mkdtemp(folder.data())) return figures;
  const std::string conf = folder + "/emulator.conf";
  std::ofstream(conf) << "[sdl]\noutput=surface\n[mixer]\nnosound=true\n"
                         "[speaker]\npcspeaker=false\n[cpu]\ncycles=auto\n";
  std::vector<pid_t> emulators;
  std::fflush(nullptr);  // what is printed so far is printed once, not by every child as well
  for (int i = 0; i < count; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("HOME", folder.c_str(), 1);
      if (chdir(folder.c_str()) != 0) _exit(2);
      if (!freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stdout) ||
          !freopen("/dev/null", "w", stderr))
        _exit(2);
      execlp("dosbox", "dosbox", "-conf", conf.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid > 0) emulators.push_back(pid);
  }
  std::this_thread::sleep_for(std::chrono::seconds(5));  // booted to its prompt
  std::vector<TaskSample> before;
  for (pid_t p : emulators) before.push_back(task_sample(p));
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int64_t cpu_ns = 0, wakeups = 0, memory_kb = 0;
  for (size_t i = 0; i < emulators.size(); ++i) {
    if (waitpid(emulators[i], nullptr, WNOHANG) != 0) {  // it did not stay up
      emulators[i] = -1;
      continue;
    }
    const TaskSample after = task_sample(emulators[i]);
    cpu_ns += after.cpu_ns - before[i].cpu_ns;
    wakeups += after.wakeups - before[i].wakeups;
    memory_kb += task_memory_kb(emulators[i]);
    ++figures.measured;
  }
  for (pid_t p : emulators)
    if (p > 0) kill(p, SIGKILL);
  for (pid_t p : emulators)
    if (p > 0) waitpid(p, nullptr, 0);
  std::filesystem::remove_all(folder);
  if (figures.measured == 0) return figures;
  const double n = figures.measured;
  figures.core_percent = 100.0 * static_cast<double>(cpu_ns) / 1e9 / wall / n;
  figures.wakeups = static_cast<double>(wakeups) / wall / n;
  figures.memory_mb = static_cast<double>(memory_kb) / 1024 / n;
  return figures;
}

// The figures as one line beside the door's, for as many callers as the door served.
inline void print_dos_emulators(const EmulatorFigures& e, int callers) {
  if (e.measured == 0) {
    std::printf("beside it: no DOS emulator (dosbox) on this machine to measure\n");
    return;
  }
  std::printf(
      "beside it, a DOS emulator per caller at its prompt (%d measured): %.2f%% of one core, "
      "%.1f wake-ups a second and %.1f MB each; for %d callers %.1f%% of a core, %.0f wake-ups a "
      "second and %.0f MB\n",
      e.measured, e.core_percent, e.wakeups, e.memory_mb, callers, e.core_percent * callers,
      e.wakeups * callers, e.memory_mb * callers);
}

}  // namespace bench
