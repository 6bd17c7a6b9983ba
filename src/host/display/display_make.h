// The display of the machine configuration, as ZIDIVOZO_DISPLAY names it:
//
//   none        no local screen or keyboard; the PC runs on, and the sysop's program runs on the
//               program's own standard input and output
//   tty         the sysop's terminal on standard input and output (terminal_display.h)
//   unix:PATH   consoles attached with zidivozo --attach PATH (socket_display.h)
#pragma once
#include <memory>
#include <string>

#include "host/display/display.h"

namespace host {

enum class DisplayKind { none, tty, unix_socket };

// Made, not opened; path is the socket of unix:PATH.
std::unique_ptr<Display> display_make(DisplayKind kind, const std::string& path);

}  // namespace host
