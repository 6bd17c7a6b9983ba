// Wires the host into the PC and starts the door; the run's story is told by run/.
#include <cstring>
#include <string>
#include <vector>

#include "build_version.h"
#include "game/entry.h"
#include "host/attach/attach_client.h"
#include "host/dos_environment.h"
#include "host/host_wiring.h"
#include "host/machine_config.h"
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
#include "run/passed_line.h"
#include "run/run_story.h"
#include "scores/scores_command.h"
#include "server/server_main.h"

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

// The run's UART cards, for the run log's lines about the caller's line.
std::vector<host::UartJumper> uart_cards;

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
  run::run_story_start(argc, argv);
  if (!configured) return run::run_story_refused(error);
  host::WireSet wires;
  host::wire_set_build(config, wires);
  host::HostWiring wiring(config);
  wiring.attach_wires(wires);
  if (!wiring.start(error)) return run::run_story_refused(error);
  pc::power_on(wiring);
  host::dos_environment_install();
  install_serial(config, wires, argc > 2 ? argv[2] : nullptr);
  run::passed_line_install(config, wires, wiring);
  run::run_story_follow(uart_cards, wires);
  int code = pc::dos_run(game_main, argc, argv);
  wiring.stop();
  host::wire_set_close(wires);
  run::run_story_end(code);
  return code;
}
