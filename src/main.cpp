// Wires the host into the PC and starts the door.
#include <cstdio>
#include <cstring>
#include <string>

#include "game/entry.h"
#include "host/attach_client.h"
#include "host/dos_environment.h"
#include "host/host_wiring.h"
#include "host/machine_config.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

// zidivozo --attach PATH: a console for a node that serves its screen on a socket.
bool attach_asked(int argc, char** argv, int& code) {
  if (argc < 2 || std::strcmp(argv[1], "--attach") != 0) return false;
  code = host::attach_main(argc - 2, argv + 2);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (int code; attach_asked(argc, argv, code)) return code;
  host::MachineConfig config;
  std::string error;
  if (!host::machine_config_read(config, error)) {
    std::fprintf(stderr, "zidivozo: %s\n", error.c_str());
    return 1;
  }
  host::HostWiring wiring(config);
  if (!wiring.start(error)) {
    std::fprintf(stderr, "zidivozo: %s\n", error.c_str());
    return 1;
  }
  pc::power_on(wiring);
  host::dos_environment_install();
  int code = pc::dos_run(game_main, argc, argv);
  wiring.stop();
  return code;
}
