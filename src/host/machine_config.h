// The machine configuration, read once from the environment like a PC's jumpers.
//
//   ZIDIVOZO_COM1..4     the wire behind the UART of COM1..COM4 (see wire_name.h); default
//                        /dev/ttyS0../dev/ttyS3; set empty, the UART has nothing behind it;
//                        COM1's may be door32, the descriptor a DOOR32.SYS passes, with options
//   ZIDIVOZO_FOSSIL0..9  the wire behind FOSSIL port n; any of them installs the FOSSIL driver
//   ZIDIVOZO_DIGI0..9    the wire behind multiport port n; any of them installs that driver
//                        (not both kinds: the PC has one int 14h)
//   ZIDIVOZO_UART        the UART on every COM port: 16550A (default), 16450 or 8250
//   ZIDIVOZO_DISPLAY     tty: the sysop's terminal is the local screen and keyboard;
//                        none: no local screen or keyboard (the PC still runs);
//                        unix:PATH: the screen and keyboard served on a Unix socket at PATH,
//                        for zidivozo --attach PATH.
//                        Default tty when standard input and output are both a terminal that
//                        no wire the run uses (a local run uses none).
//   ZIDIVOZO_LOG         a file the run appends a line to for each of its events (run_log.h)
#pragma once
#include <optional>
#include <string>

#include "host/display/display_make.h"
#include "host/wire/wire_name.h"
#include "pc/serial_line.h"
#include "pc/uart.h"

namespace host {

constexpr int kComPorts = 4;

struct MachineConfig {
  DisplayKind display = DisplayKind::none;
  // ZIDIVOZO_DISPLAY is not set: display is what the terminal gives as far as the configured
  // wires tell, and the wiring settles it once the run's line is known.
  bool display_default = false;
  std::string display_path;                // the socket of unix:PATH
  std::optional<WireName> com[kComPorts];  // none: nothing behind the UART
  bool com_named[kComPorts] = {};          // the variable names a wire (not the default)
  std::optional<WireName> fossil[pc::kDriverPorts];
  std::optional<WireName> digi[pc::kDriverPorts];
  pc::UartChip uart = pc::UartChip::i16550a;
  std::string log_path;  // empty: no run log
};

// Fills cfg from the environment; false, with a message for the sysop, when a value is wrong.
// The log is read first, so that it is known even then.
bool machine_config_read(MachineConfig& cfg, std::string& error);

// Whether a wire of the configuration is the file open on descriptor fd.
bool machine_config_wire_uses(const MachineConfig& cfg, int fd);

}  // namespace host
