// The machine configuration, read once from the environment like a PC's jumpers.
//
//   ZIDIVOZO_DISPLAY  tty: the sysop's terminal is the local screen and keyboard;
//                     none: no local screen or keyboard (the PC still runs).
//                     Default tty when standard input and output are both a terminal.
#pragma once
#include <string>

namespace host {

enum class Display { tty, none };

struct MachineConfig {
  Display display = Display::none;
};

// Fills cfg from the environment; false, with a message for the sysop, when a value is wrong.
bool machine_config_read(MachineConfig& cfg, std::string& error);

}  // namespace host
