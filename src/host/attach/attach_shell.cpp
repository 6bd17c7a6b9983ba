// The sysop's shell on a headless node: the program runs on a pseudo-terminal of its own, and
// the attached consoles are its terminal until it ends.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "host/attach/attach_server.h"
#include "host/console/terminal.h"
#include "host/clock/real_clock.h"
#include "host/process/run_program.h"
#include "host/process/signals.h"

namespace host {
namespace {

// How often the relay looks whether the program has ended, when nothing else wakes it.
constexpr int kWaitMs = 50;

void set_size(int fd, int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(fd, TIOCSWINSZ, &ws);
}

// What the program wrote, to every console; false once nothing more can come.
bool relay_output(AttachServer& s, int fd) {
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      transcript_add(s.shell_output, buf, static_cast<size_t>(n));
      for (AttachClient& c : s.clients)
        attach_client_send(c, std::string(buf, static_cast<size_t>(n)));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
}

// A pseudo-terminal pair: the master for the relay, the slave for the program.
bool open_pty(int& master, int& slave) {
  master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  char name[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0 ||
      (slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) {
    close(master);
    return false;
  }
  return true;
}

}  // namespace

int attach_server_run_program(AttachServer& s, const std::string& path) {
  int master = -1, slave = -1;
  if (!open_pty(master, slave)) return -1;
  set_size(master, s.key_rows, s.key_cols);
  // The console that typed F5 is the program's terminal: its type, not the node's own.
  std::string terminal_type;
  for (const AttachClient& c : s.clients)
    if (c.fd == s.key_fd) terminal_type = c.terminal_type;
  Program program;
  bool started = program_start(program, path, slave, terminal_type);
  close(slave);
  if (!started) {
    close(master);
    return -1;
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  s.shell_fd = master;
  s.shell_output = ShellTranscript{};
  for (AttachClient& c : s.clients) attach_client_send(c, terminal_leave_sequence());

  int result = -1;
  bool output_open = true;
  int rows = s.key_rows, cols = s.key_cols;
  while (!program_ended(program, false, result)) {
    // A run that must end (a signal) ends the shell first.
    if (signals_run_ending()) {
      program_end(program, result);
      break;
    }
    std::vector<pollfd> fds;
    if (output_open) fds.push_back(pollfd{master, POLLIN, 0});
    attach_server_poll_add(s, fds);
    poll(fds.data(), fds.size(), kWaitMs);
    int64_t now = real_monotonic_us();
    attach_server_poll_seen(s, fds, now);
    if (output_open && fds[0].revents) output_open = relay_output(s, master);
    attach_server_transfer(s, now);
    // The console typing last decides the terminal's size.
    if (s.key_rows != rows || s.key_cols != cols) {
      rows = s.key_rows;
      cols = s.key_cols;
      set_size(master, rows, cols);
    }
  }
  if (output_open) relay_output(s, master);
  close(master);
  s.shell_fd = -1;
  s.shell_output = ShellTranscript{};
  for (AttachClient& c : s.clients) {
    attach_client_send(c, terminal_enter_sequence());
    view_forget(c.view);
  }
  return result;
}

}  // namespace host
