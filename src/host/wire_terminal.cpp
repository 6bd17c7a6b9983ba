#include "host/wire_terminal.h"

#include <unistd.h>

namespace host {

void wire_raw_modes(termios& t) {
  cfmakeraw(&t);
  t.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY);
  // The descriptor is non-blocking, so reads never wait; with VMIN 1 an empty read says EAGAIN,
  // and 0 bytes is the end (a hang-up), as on a socket. VMIN 0 would read 0 bytes when empty.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

bool wire_terminal_take(TerminalModes& t, int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) return false;
  t.fd = fd;
  t.saved = modes;
  wire_raw_modes(modes);
  tcsetattr(fd, TCSANOW, &modes);
  return true;
}

void wire_terminal_give_back(TerminalModes& t) {
  if (t.fd < 0) return;
  tcsetattr(t.fd, TCSANOW, &t.saved);
  t.fd = -1;
}

}  // namespace host
