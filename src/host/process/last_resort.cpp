/*
 * Keeps, in static memory, what a signal handler needs to clean up after a run that cannot close
 * itself. Ordinary code records and clears the socket and the program as they come and go;
 * last_resort_carry_out acts on whatever is recorded at that moment.
 */
#include "host/process/last_resort.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/sudden_end.h"

namespace host {
namespace {

constexpr size_t kPathBytes = 4096;

volatile sig_atomic_t socket_kept = 0;
char socket_path[kPathBytes];
dev_t socket_dev = 0;
ino_t socket_ino = 0;

volatile sig_atomic_t program_group = 0;
volatile sig_atomic_t program_terminal = -1;

}  // namespace

void last_resort_socket(const char* path, dev_t dev, ino_t ino) {
  // The flag goes down first and up last, so that a handler breaking in does not use a
  // half-written path.
  socket_kept = 0;
  size_t n = 0;
  for (; path[n] && n < kPathBytes - 1; ++n) socket_path[n] = path[n];
  if (path[n]) return;  // too long to keep: a crash leaves it to be taken over
  socket_path[n] = '\0';
  socket_dev = dev;
  socket_ino = ino;
  socket_kept = 1;
}

void last_resort_socket_gone() {
  socket_kept = 0;
}

void last_resort_program(pid_t group, int terminal_fd) {
  // The terminal goes in before the group, because the handler tests the group.
  program_terminal = terminal_fd;
  program_group = group;
}

void last_resort_program_gone() {
  program_group = 0;
  program_terminal = -1;
}

void terminal_foreground(int terminal_fd, pid_t group) {
  if (terminal_fd < 0) return;
  // Changing the foreground from a background process group stops it with SIGTTOU, unless the
  // signal is blocked.
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  tcsetpgrp(terminal_fd, group > 0 ? group : getpgrp());
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void last_resort_carry_out() {
  // Group 0 must not reach killpg, where it would mean the door's own group.
  if (pid_t group = program_group; group > 0) {
    killpg(group, SIGKILL);
    terminal_foreground(program_terminal, 0);
    program_group = 0;
  }
  pc::sudden_end_carry_out();
  if (socket_kept) {
    struct stat st {};
    // A link is not followed, and a socket made since at the same path has another inode and
    // stays.
    if (lstat(socket_path, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == socket_dev &&
        st.st_ino == socket_ino)
      unlink(socket_path);
    socket_kept = 0;
  }
}

}  // namespace host
