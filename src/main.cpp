// Wires the host into the PC and starts the door.
#include <cstring>
#include <string>

#include "build_version.h"
#include "game/entry.h"
#include "game/exit_cause.h"
#include "host/attach_client.h"
#include "host/dos_environment.h"
#include "host/host_wiring.h"
#include "host/machine_config.h"
#include "host/signals.h"
#include "host/stderr_report.h"
#include "host/usage.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

// zidivozo --attach PATH: a console for a node that serves its screen on a socket.
bool attach_asked(int argc, char** argv, int& code) {
  if (argc < 2 || std::strcmp(argv[1], "--attach") != 0) return false;
  code = host::attach_main(argc - 2, argv + 2);
  return true;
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
  host::HostWiring wiring(config);
  if (!wiring.start(error)) {
    host::report_to_stderr(error.c_str());
    return 1;
  }
  pc::power_on(wiring);
  host::dos_environment_install();
  int code = pc::dos_run(game_main, argc, argv);
  wiring.stop();
  // Only now, with the sysop's terminal given back, can the line be read.
  if (code == 1) host::report_to_stderr(failure_text().c_str());
  return code;
}
