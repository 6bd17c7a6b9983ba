// Wires the host into the PC and starts the door.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "build_version.h"
#include "door/upcalls.h"
#include "game/config.h"
#include "game/entry.h"
#include "game/exit_cause.h"
#include "game/run_events.h"
#include "host/attach/attach_client.h"
#include "host/dos_environment.h"
#include "host/host_wiring.h"
#include "host/machine_config.h"
#include "host/passed_wire.h"
#include "host/process/signals.h"
#include "host/report/run_log.h"
#include "host/report/stderr_report.h"
#include "host/uart_jumpers.h"
#include "host/usage.h"
#include "host/wire_set.h"
#include "pc/dos.h"
#include "pc/fossil.h"
#include "pc/machine.h"
#include "pc/multiport.h"
#include "pc/uart.h"
#include "scores/scores_command.h"
#include "serial/com_port.h"
#include "server/server_main.h"
#include "state/door_state.h"

namespace {

// zidivozo --attach PATH: a console for a node that serves its screen on a socket.
bool attach_asked(int argc, char** argv, int& code) {
  if (argc < 2 || std::strcmp(argv[1], "--attach") != 0) return false;
  code = host::attach_main(argc - 2, argv + 2);
  return true;
}

// zidivozo --scores [FORMAT] [TABLE]: the score table on standard output.
bool scores_asked(int argc, char** argv, int& code) {
  if (argc < 2 || std::strcmp(argv[1], "--scores") != 0) return false;
  code = scores_main(argc - 2, argv + 2);
  return true;
}

// The run's serial cards and wires, for the run log's lines about the caller's line.
std::vector<host::UartJumper> uart_cards;
const host::WireSet* run_wires = nullptr;

// The PC's serial cards: a UART on every COM port, set as the PORT setting asks, and the int 14h
// driver whose ports have wires.
void install_serial(const host::MachineConfig& config, const host::WireSet& wires,
                    const char* port_setting) {
  uart_cards = host::uart_jumpers(port_setting);
  for (const host::UartJumper& u : uart_cards) {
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
  bool none = false;  // the run has no line for its caller, which has been said
} passed_wire_host;

void door_upcalls_install(const host::MachineConfig& config, host::WireSet& wires,
                          host::HostWiring& wiring) {
  passed_wire_host = {&config, &wires, &wiring};
  door_upcalls.com1_wire_named = [] { return passed_wire_host.config->com_named[0]; };
  door_upcalls.com1_wire_passed = [](int handle, bool telnet) {
    const PassedWireHost& h = passed_wire_host;
    h.wiring->attach_wire(*host::wire_set_pass_com1(*h.wires, *h.config, handle, telnet));
  };
  door_upcalls.line_settled = [](bool local_run) {
    passed_wire_host.wiring->settle_display(local_run);
  };
  door_upcalls.com1_no_line = [](const char* why) {
    host::wire_set_no_com1_line(*passed_wire_host.wires, why);
    passed_wire_host.none = true;
  };
}

// The port the door opened and the wire behind it (none: nothing stands behind the port).
struct DoorLine {
  std::string port;
  const host::Wire* wire = nullptr;
};

DoorLine door_line() {
  DoorLine line;
  const int n = door_state.com_number;
  const bool driver_port = n >= 0 && n < pc::kDriverPorts;
  if (com_port.mode == PortMode::fossil) {
    line.port = "FOSSIL port " + std::to_string(n);
    if (driver_port) line.wire = run_wires->fossil[n];
    return line;
  }
  if (com_port.mode == PortMode::multiport) {
    line.port = "multiport port " + std::to_string(n);
    if (driver_port) line.wire = run_wires->digi[n];
    return line;
  }
  // Named as the door was told: by the drop file's COM number, or by the PORT setting's address.
  line.port = "COM" + std::to_string(n);
  if (com_port.port_given) {
    char at[32];
    std::snprintf(at, sizeof at, "the UART at %Xh", com_port.uart_base);
    line.port = at;
  }
  for (const host::UartJumper& u : uart_cards) {
    if (com_port.uart_base != 0 && u.base == com_port.uart_base && u.com >= 0)
      line.wire = run_wires->com[u.com];
  }
  return line;
}

// The run's first line: the command as the BBS gave it (the configuration file and the PORT
// setting), and the folder the door's files are in.
void log_start(int argc, char** argv) {
  std::string text = "start: zidivozo";
  for (int i = 1; i < argc && i <= 2; ++i) text += std::string(" ") + argv[i];
  text += " in " + pc::dos_current_directory();
  host::run_log_write(text.c_str());
}

// The run is open: who plays, from which drop file, on which line; and the caller, when there.
void log_door_opened() {
  host::run_log_set_node(door_state.node_text);
  std::string text = std::string("open: drop file ") + drop_file_as_written + ", caller " +
                     door_state.user_name + ", ";
  if (door_state.local_mode) {
    host::run_log_write((text + "a local run").c_str());
    return;
  }
  const DoorLine line = door_line();
  if (line.wire == nullptr) {
    host::run_log_write((text + line.port + " with no wire behind it").c_str());
    return;
  }
  const std::string wire = line.wire->label() + "=" + line.wire->name().text;
  host::run_log_write((text + line.port + " on " + wire).c_str());
  if (line.wire->opened() && !com_port.carrier_lost) {
    std::string connected = "caller connected on " + line.port;
    if (!line.wire->peer().empty()) connected += " from " + line.wire->peer();
    host::run_log_write(connected.c_str());
  }
}

void log_failure(const char* text) {
  host::report_to_log(host::Report::failure, text);
}

void log_notice(const char* text) {
  host::report_to_log(host::Report::notice, text);
}

// The door's wire could not be opened, or the BBS passed none, which has been said: no caller
// ever came.
bool no_line(const host::WireSet& wires) {
  for (const auto& w : wires.wires)
    if (w->failed()) return true;
  return passed_wire_host.none;
}

// Why the run ended, and whether standard error is still to be told.
std::string end_text(int code, const host::WireSet& wires, bool& tell) {
  tell = code == 1;
  if (code == 0)
    return exit_cause.cause == EXIT_CAUSE_BUSY ? exit_cause_text() : "the game ended normally";
  if (exit_cause_is_carrier_lost() && no_line(wires)) {
    tell = false;
    const char* signal = host::signals_break_text();
    return signal ? signal : "the caller's line could not be opened";
  }
  if (exit_cause_is_break()) {
    if (const char* signal = host::signals_break_text()) return signal;
  }
  return exit_cause_text();
}

// A failure before the door could run: told, and the run's end logged.
int refuse(const std::string& error) {
  host::report(host::Report::failure, error.c_str());
  host::run_log_end(error.c_str(), 1);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  host::standard_fds_guard();
  if (host::Usage asked = host::usage_asked(argc, argv); asked != host::Usage::none)
    return host::usage_print(asked, kGameVersion, ZIDIVOZO_BUILD_VERSION);
  if (int code; attach_asked(argc, argv, code)) return code;
  if (int code; server::server_asked(argc, argv, code)) return code;
  if (int code; scores_asked(argc, argv, code)) return code;

  host::MachineConfig config;
  std::string error;
  const bool configured = host::machine_config_read(config, error);
  // A native door's standard error is its caller's line: nothing may be written there.
  host::stderr_set_wire(host::machine_config_wire_uses(config, 2));
  if (std::string reason;
      !config.log_path.empty() && !host::run_log_open(config.log_path.c_str(), reason)) {
    host::report(
        host::Report::failure,
        ("cannot open the run log ZIDIVOZO_LOG=" + config.log_path + ": " + reason).c_str());
  }
  log_start(argc, argv);
  if (!configured) return refuse(error);
  host::WireSet wires;
  host::wire_set_build(config, wires);
  host::HostWiring wiring(config);
  wiring.attach_wires(wires);
  if (!wiring.start(error)) return refuse(error);
  pc::power_on(wiring);
  host::dos_environment_install();
  install_serial(config, wires, argc > 2 ? argv[2] : nullptr);
  door_upcalls_install(config, wires, wiring);
  run_wires = &wires;
  run_events.door_opened = log_door_opened;
  run_events.failure = log_failure;
  run_events.notice = log_notice;
  int code = pc::dos_run(game_main, argc, argv);
  wiring.stop();
  host::wire_set_close(wires);
  bool tell = false;
  const std::string why = end_text(code, wires, tell);
  host::run_log_end(exit_line(why).c_str(), code);
  // Only now, with the sysop's terminal given back, can the lines be read.
  for (const std::string& line : exit_lines(code, tell ? why : ""))
    host::report_to_stderr(line.c_str());
  return code;
}
