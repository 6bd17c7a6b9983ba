// Wires the host into the PC and starts the door.
#include <cstring>
#include <string>

#include "build_version.h"
#include "door/upcalls.h"
#include "game/entry.h"
#include "game/exit_cause.h"
#include "host/attach/attach_client.h"
#include "host/dos_environment.h"
#include "host/host_wiring.h"
#include "host/machine_config.h"
#include "host/passed_wire.h"
#include "host/process/signals.h"
#include "host/report/stderr_report.h"
#include "host/uart_jumpers.h"
#include "host/usage.h"
#include "host/wire_set.h"
#include "pc/dos.h"
#include "pc/fossil.h"
#include "pc/machine.h"
#include "pc/multiport.h"
#include "pc/uart.h"

namespace {

// zidivozo --attach PATH: a console for a node that serves its screen on a socket.
bool attach_asked(int argc, char** argv, int& code) {
  if (argc < 2 || std::strcmp(argv[1], "--attach") != 0) return false;
  code = host::attach_main(argc - 2, argv + 2);
  return true;
}

// The PC's serial cards: a UART on every COM port, set as the PORT setting asks, and the int 14h
// driver whose ports have wires.
void install_serial(const host::MachineConfig& config, const host::WireSet& wires,
                    const char* port_setting) {
  for (const host::UartJumper& u : host::uart_jumpers(port_setting)) {
    pc::uart_install(u.base, u.irq, config.uart, u.com >= 0 ? wires.com[u.com] : nullptr);
  }
  pc::SerialLine* fossil[pc::kDriverPorts];
  pc::SerialLine* digi[pc::kDriverPorts];
  for (int i = 0; i < pc::kDriverPorts; ++i) {
    fossil[i] = wires.fossil[i];
    digi[i] = wires.digi[i];
  }
  if (wires.any_fossil) pc::fossil_install(fossil);
  if (wires.any_digi) pc::multiport_install(digi);
}

// What the door asks about COM1's wire, for a drop file that passes the caller's connection.
struct PassedWireHost {
  const host::MachineConfig* config = nullptr;
  host::WireSet* wires = nullptr;
  host::HostWiring* wiring = nullptr;
} passed_wire_host;

void door_upcalls_install(const host::MachineConfig& config, host::WireSet& wires,
                          host::HostWiring& wiring) {
  passed_wire_host = {&config, &wires, &wiring};
  door_upcalls.com1_wire_named = [] { return passed_wire_host.config->com_named[0]; };
  door_upcalls.com1_wire_passed = [](int handle, bool telnet) {
    host::Wire* passed = host::wire_set_pass_com1(*passed_wire_host.wires, handle, telnet);
    if (passed) passed_wire_host.wiring->attach_wire(*passed);
  };
}

// Why the run ended with exit code 1: the game's cause, or the signal behind a break.
std::string failure_text() {
  if (exit_cause_is_break()) {
    if (const char* signal = host::signals_break_text()) return signal;
  }
  return exit_cause_text();
}

}  // namespace

int main(int argc, char** argv) {
  host::standard_fds_guard();
  if (host::Usage asked = host::usage_asked(argc, argv); asked != host::Usage::none)
    return host::usage_print(asked, kGameVersion, ZIDIVOZO_BUILD_VERSION);
  if (int code; attach_asked(argc, argv, code)) return code;

  host::MachineConfig config;
  std::string error;
  if (!host::machine_config_read(config, error)) {
    host::report_to_stderr(error.c_str());
    return 1;
  }
  host::WireSet wires;
  host::wire_set_build(config, wires);
  host::HostWiring wiring(config);
  wiring.attach_wires(wires);
  if (!wiring.start(error)) {
    host::report_to_stderr(error.c_str());
    return 1;
  }
  pc::power_on(wiring);
  host::dos_environment_install();
  install_serial(config, wires, argc > 2 ? argv[2] : nullptr);
  door_upcalls_install(config, wires, wiring);
  int code = pc::dos_run(game_main, argc, argv);
  wiring.stop();
  host::wire_set_close(wires);
  // Only now, with the sysop's terminal given back, can the lines be read.
  for (const std::string& line : exit_lines(code, code == 1 ? failure_text() : ""))
    host::report_to_stderr(line.c_str());
  return code;
}
