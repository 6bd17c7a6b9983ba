// A door as the benchmarks run it, a node of a board: its folder, its start as a BBS starts a
// headless node, and what they read of it from the kernel's own figures for the process: the time
// it has spent on a processor (the scheduler's, in nanoseconds, not clock ticks), how often it went
// to sleep and woke again, and the memory it holds.
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pty_harness.h"

namespace bench {

inline std::string proc_file(pid_t pid, const char* name) {
  return "/proc/" + std::to_string(pid) + "/" + name;
}

// Nanoseconds on a processor, user and system together.
inline int64_t task_cpu_ns(pid_t pid) {
  std::ifstream stat(proc_file(pid, "schedstat"));
  int64_t ns = 0;
  stat >> ns;
  return ns;
}

// A field of /proc/PID/status or smaps_rollup ("voluntary_ctxt_switches:", "Pss:"), as a number.
inline int64_t task_field(pid_t pid, const char* file, const std::string& field) {
  std::ifstream in(proc_file(pid, file));
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, field.size(), field) != 0) continue;
    std::istringstream value(line.substr(field.size()));
    int64_t n = 0;
    value >> n;
    return n;
  }
  return 0;
}

// Each time the process was put back on a core: after a sleep it chose (a voluntary switch), and
// after the scheduler took the core from it (an involuntary one), which costs a wake as well.
inline int64_t task_wakeups(pid_t pid) {
  return task_field(pid, "status", "voluntary_ctxt_switches:") +
         task_field(pid, "status", "nonvoluntary_ctxt_switches:");
}

// Its share of the memory it maps (kB): shared pages count once over all who map them.
inline int64_t task_memory_kb(pid_t pid) {
  return task_field(pid, "smaps_rollup", "Pss:");
}

struct TaskSample {
  int64_t cpu_ns = 0, wakeups = 0;
};

inline TaskSample task_sample(pid_t pid) {
  return TaskSample{task_cpu_ns(pid), task_wakeups(pid)};
}

// A fresh folder under the temporary directory with the sample game configuration and this
// sample drop file as DOOR.SYS; empty when it cannot be made.
inline std::string node_folder(const std::string& drop_file) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zidivozo-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return "";
  const std::string examples = std::string(ZIDIVOZO_SOURCE_DIR) + "/examples/";
  std::filesystem::copy_file(examples + "game.cfg", pattern + "/game.cfg");
  std::filesystem::copy_file(examples + drop_file, pattern + "/DOOR.SYS");
  return pattern;
}

// The door started in dir with standard input and output on /dev/null and these NAME=VALUE
// settings, as a BBS starts a headless node.
inline pid_t start_headless(const std::string& dir, const std::vector<std::string>& env) {
  e2e::ChildCommand command;
  e2e::child_command(command, {"game.cfg"}, env);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(2);
    if (!freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stdout)) _exit(2);
    execve(command.argv[0], command.argv.data(), command.envp.data());
    _exit(127);
  }
  return pid;
}

}  // namespace bench
