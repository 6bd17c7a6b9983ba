#include "host/console/terminal.h"

#include <errno.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "host/report/stderr_report.h"

namespace host {
namespace {

// Alternate screen, autowrap off (the last cell must not scroll), cursor shown.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25h\x1b[0m\x1b[H\x1b[2J";
// Attributes reset, autowrap on, cursor shown, normal screen.
constexpr char kLeave[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// Plain data only: terminal_leave reads it from signal handlers.
struct Terminal {
  int in_fd = -1, out_fd = -1;
  termios saved{};
  bool have_saved = false;
  volatile sig_atomic_t active = 0;
};

Terminal term;

bool write_all(int fd, const char* data, unsigned long n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    data += w;
    n -= static_cast<unsigned long>(w);
  }
  return true;
}

void take_over() {
  termios raw = term.saved;
  // As cfmakeraw, but output post-processing stays as the sysop had it: the door sends its own
  // cursor moves, so nothing it writes relies on it.
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // Reads never wait: the door's idle waits in poll.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(term.in_fd, TCSANOW, &raw);  // keys typed ahead stay readable
  write_all(term.out_fd, kEnter, sizeof kEnter - 1);
  term.active = 1;
  stderr_hold();
}

}  // namespace

bool terminal_enter(int in_fd, int out_fd) {
  if (tcgetattr(in_fd, &term.saved) != 0) return false;
  term.in_fd = in_fd;
  term.out_fd = out_fd;
  term.have_saved = true;
  take_over();
  return true;
}

void terminal_reenter() {
  if (term.have_saved && !term.active) take_over();
}

void terminal_leave(const char* text, unsigned long n) {
  if (!term.active) return;
  term.active = 0;
  int saved_errno = errno;
  write_all(term.out_fd, kLeave, sizeof kLeave - 1);
  tcsetattr(term.in_fd, TCSANOW, &term.saved);
  if (text) write_all(term.out_fd, text, n);
  stderr_release_held();
  errno = saved_errno;
}

const char* terminal_enter_sequence() {
  return kEnter;
}

const char* terminal_leave_sequence() {
  return kLeave;
}

bool terminal_active() {
  return term.active != 0;
}

bool terminal_size(int& rows, int& cols) {
  winsize ws{};
  if (ioctl(term.out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

bool terminal_write(const char* data, unsigned long n) {
  return write_all(term.out_fd, data, n);
}

}  // namespace host
