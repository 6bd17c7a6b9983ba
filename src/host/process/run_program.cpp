#include "host/process/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/clock/real_clock.h"
#include "host/process/last_resort.h"
#include "host/process/process_tree.h"
#include "host/process/signals.h"

namespace host {
namespace {

// A hung-up program's group gets this long to end by itself before what is left is killed: a
// second signal to the door comes 2 seconds before its last resort, so this must fit well inside.
constexpr int64_t kHangUpGraceUs = 500'000;
// How often a wait looks again when no signal wakes it.
constexpr int kLookAgainMs = 1000;

// The program's exit, seen without taking it: a zombie still holds its process group's number,
// so the group cannot be another's while it is killed.
bool leader_ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// The terminal for a foreground program: the door's standard input, when it is the door's
// controlling terminal and the door has its foreground.
int foreground_terminal(int fd) {
  return fd >= 0 && tcgetpgrp(fd) == getpgrp() ? fd : -1;
}

}  // namespace

bool program_start(Program& p, const std::string& path, int tty_fd,
                   const std::string& terminal_type) {
  if (signals_run_ending()) return false;
  // The environment is made before the fork: the child only calls what is safe there.
  std::string term = "TERM=" + terminal_type;
  std::vector<char*> env;
  if (!terminal_type.empty()) env.push_back(term.data());
  for (char** e = environ; *e; ++e) {
    if (terminal_type.empty() || strncmp(*e, "TERM=", 5) != 0) env.push_back(*e);
  }
  env.push_back(nullptr);
  // The child tells through this pipe, closed by a successful exec, that it could not start.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  const int foreground = tty_fd >= 0 ? -1 : foreground_terminal(p.terminal_fd);
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    if (tty_fd >= 0) {
      setsid();
      ioctl(tty_fd, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; ++fd) dup2(tty_fd, fd);
      if (tty_fd > 2) close(tty_fd);
    } else {
      setpgid(0, 0);
      terminal_foreground(foreground, getpid());
      if (p.error_fd >= 0) dup2(p.error_fd, 2);
    }
    // Dispositions the door set must not reach the child; ignored ones would survive exec.
    for (int sig :
         {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE, SIGXFSZ}) {
      signal(sig, SIG_DFL);
    }
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    execve(path.c_str(), argv, env.data());
    int e = errno;
    ssize_t w = write(report[1], &e, sizeof e);
    (void)w;
    _exit(127);
  }
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return false;
  }
  // Both sides make the group and hand the terminal over, so that neither waits for the other.
  if (tty_fd < 0) {
    setpgid(pid, pid);
    terminal_foreground(foreground, pid);
  }
  p.pid = pid;
  p.report_fd = report[0];
  p.terminal_fd = foreground;
  last_resort_program(pid, foreground);
  return true;
}

bool program_ended(Program& p, bool wait, int& result) {
  int status = 0;
  pid_t w;
  do {
    w = waitpid(p.pid, &status, wait ? 0 : WNOHANG);
  } while (w < 0 && errno == EINTR);
  if (w == 0) return false;
  // Ended: the report pipe's far end is closed, so this read does not wait.
  int e = 0;
  ssize_t got;
  do {
    got = read(p.report_fd, &e, sizeof e);
  } while (got < 0 && errno == EINTR);
  close(p.report_fd);
  result = got <= 0 && w == p.pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  last_resort_program_gone();
  terminal_foreground(p.terminal_fd, 0);
  p = Program{};
  return true;
}

void program_end(Program& p, int& result) {
  // Everything the program started goes with it, in whatever process group it was put (a
  // job-control shell gives each job one of its own): found while the program still ties it to
  // itself, since what it leaves behind belongs to nobody once it has ended.
  std::vector<ProcessId> started = process_descendants(p.pid);
  // As a terminal hanging up: a shell passes the hang-up on to its own jobs.
  killpg(p.pid, SIGHUP);
  killpg(p.pid, SIGCONT);
  for (const ProcessId& d : started) {
    process_signal(d, SIGHUP);
    process_signal(d, SIGCONT);
  }
  const int64_t give_up = real_monotonic_us() + kHangUpGraceUs;
  while (!leader_ended(p.pid) && real_monotonic_us() < give_up) poll(nullptr, 0, 10);
  for (const ProcessId& d : process_descendants(p.pid)) started.push_back(d);
  killpg(p.pid, SIGKILL);
  for (const ProcessId& d : started) process_signal(d, SIGKILL);
  program_ended(p, true, result);
  result = -1;
}

int run_foreground(const std::string& path, int terminal_fd, int error_fd) {
  signals_child_started();
  Program p;
  p.terminal_fd = terminal_fd;
  p.error_fd = error_fd;
  int result = -1;
  if (program_start(p, path, -1)) {
    // A signal wakes the wait: the program's end (SIGCHLD), or a break, which ends the program.
    while (!program_ended(p, false, result)) {
      if (signals_run_ending()) {
        program_end(p, result);
        break;
      }
      pollfd wake{signals_wake_fd(), POLLIN, 0};
      poll(&wake, 1, kLookAgainMs);
      signals_drain();
    }
  }
  signals_child_ended();
  return result;
}

}  // namespace host
