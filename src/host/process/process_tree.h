// The processes a program started, however they grouped themselves: found by their parents
// on this machine's process table, so that a run that ends can end them all.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace host {

// A process as the process table shows it: its id, and when it started, so that a later
// process given the same id is never taken for it.
struct ProcessId {
  pid_t pid = -1;
  uint64_t started = 0;
};

// Every process below root (its children, theirs, and so on) that lives now.
std::vector<ProcessId> process_descendants(pid_t root);
// Sends sig to the process if it is still the one found.
void process_signal(const ProcessId& p, int sig);

}  // namespace host
