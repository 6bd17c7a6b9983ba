// The machine configuration, read once from the environment like a PC's jumpers.
//
//   ZIDIVOZO_DISPLAY  tty: the sysop's terminal is the local screen and keyboard;
//                     none: no local screen or keyboard (the PC still runs);
//                     unix:PATH: the screen and keyboard served on a Unix socket at PATH, for
//                     zidivozo --attach PATH.
//                     Default tty when standard input and output are both a terminal.
#pragma once
#include <string>

namespace host {

enum class Display { tty, none, unix_socket };

struct MachineConfig {
  Display display = Display::none;
  std::string display_path;  // the socket of unix:PATH
};

// Fills cfg from the environment; false, with a message for the sysop, when a value is wrong.
bool machine_config_read(MachineConfig& cfg, std::string& error);

}  // namespace host
