// A wire that is a terminal (standard I/O on the pseudo-terminal a BBS gives a native door, an
// inherited descriptor naming one, a serial device) carries the caller's bytes unchanged: no
// echo, no line editing, no translation either way, no software flow control (XON and XOFF are
// the door's), and Ctrl-C a byte, not a signal. Its modes are given back as found at the end.
#pragma once
#include <termios.h>

namespace host {

struct TerminalModes {
  int fd = -1;  // the terminal taken, or -1
  termios saved{};
};

// The modes of a byte-transparent line, from the modes found (the speed stays as it is), for a
// descriptor that is non-blocking.
void wire_raw_modes(termios& t);
// Puts fd in raw mode when it is a terminal; false (nothing changed) when it is not.
bool wire_terminal_take(TerminalModes& t, int fd);
// Puts the modes found back, if any were taken.
void wire_terminal_give_back(TerminalModes& t);

}  // namespace host
