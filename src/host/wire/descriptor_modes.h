// The modes of a descriptor a wire uses: its blocking mode and, for a terminal (standard I/O on the
// pseudo-terminal a BBS gives a native door, an inherited descriptor naming one, a serial device),
// its line modes. While the wire uses it the descriptor is non-blocking, and a terminal carries the
// caller's bytes unchanged: no echo, no line editing, no translation either way, no software flow
// control (XON and XOFF are the door's), and Ctrl-C a byte, not a signal. What was found is put
// back when the wire lets the descriptor go, or, should the program die first, from its last-moment
// signal handlers, so a BBS never gets its caller's line back in the door's modes.
#pragma once
#include <signal.h>
#include <termios.h>

namespace host {

struct DescriptorModes {
  DescriptorModes() = default;
  DescriptorModes(const DescriptorModes&) = delete;  // its address is kept until it is given back
  DescriptorModes& operator=(const DescriptorModes&) = delete;

  int fd = -1;            // the descriptor taken, or -1
  int flags = -1;         // its file status flags as found
  bool terminal = false;  // a terminal, whose modes as found are in saved
  termios saved{};
  int slot = -1;  // its place among those a last-moment handler puts back, or -1
};

// Makes fd non-blocking and, when it is a terminal, byte-transparent with extra_cflag and
// extra_iflag added, saving what it finds. Descriptors taken one after another are given back in
// the reverse order, so taking two descriptors of one open file or one terminal puts back what was
// found first.
void descriptor_take(DescriptorModes& m, int fd, tcflag_t extra_cflag = 0,
                     tcflag_t extra_iflag = 0);
// Turns the modes found into those of a byte-transparent line, keeping the speed and the
// character format (data bits, parity, stop bits) the BBS set.
void descriptor_raw_modes(termios& t);
// Puts back what was found, if anything was taken.
void descriptor_give_back(DescriptorModes& m);
// Puts back every descriptor still taken, last taken first; safe in a signal handler.
void descriptors_give_back_all();

}  // namespace host
