#include "host/wire/descriptor_modes.h"

#include <fcntl.h>
#include <unistd.h>

namespace host {
namespace {

// The records still taken, in the order they were taken. A signal handler reads them, so a slot
// is filled only once its record is complete.
constexpr int kSlots = 16;
DescriptorModes* volatile taken[kSlots];
volatile sig_atomic_t taken_top = 0;

// Only calls that are safe in a signal handler.
void put_back(const DescriptorModes& m) {
  if (m.terminal) tcsetattr(m.fd, TCSANOW, &m.saved);
  if (m.flags != -1) fcntl(m.fd, F_SETFL, m.flags);
}

}  // namespace

void descriptor_raw_modes(termios& t) {
  // What a raw mode clears, less the character format: a 7E1 line stays 7E1.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // The descriptor is non-blocking, so reads never wait; with VMIN 1 an empty read says EAGAIN,
  // and 0 bytes is the end (a hang-up), as on a socket. VMIN 0 would read 0 bytes when empty.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

void descriptor_take(DescriptorModes& m, int fd, tcflag_t extra_cflag, tcflag_t extra_iflag) {
  m.fd = fd;
  m.flags = fcntl(fd, F_GETFL);
  if (m.flags != -1) fcntl(fd, F_SETFL, m.flags | O_NONBLOCK);
  termios modes{};
  m.terminal = tcgetattr(fd, &modes) == 0;
  if (m.terminal) {
    m.saved = modes;
    descriptor_raw_modes(modes);
    modes.c_cflag |= extra_cflag;
    modes.c_iflag |= extra_iflag;
    tcsetattr(fd, TCSANOW, &modes);
  }
  m.slot = -1;
  if (taken_top < kSlots) {
    m.slot = taken_top;
    taken[m.slot] = &m;
    taken_top = m.slot + 1;
  }
}

void descriptor_give_back(DescriptorModes& m) {
  if (m.fd < 0) return;
  put_back(m);
  if (m.slot >= 0) {
    taken[m.slot] = nullptr;
    while (taken_top > 0 && taken[taken_top - 1] == nullptr) taken_top = taken_top - 1;
  }
  m.fd = -1;
  m.slot = -1;
}

void descriptors_give_back_all() {
  for (int i = taken_top - 1; i >= 0; --i) {
    if (DescriptorModes* m = taken[i]) put_back(*m);
    taken[i] = nullptr;
  }
  taken_top = 0;
}

}  // namespace host
