// Wires the host into the PC and starts the door.
#include <cstdio>
#include <string>

#include "game/entry.h"
#include "host/host_wiring.h"
#include "host/machine_config.h"
#include "pc/dos.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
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
  int code = pc::dos_run(game_main, argc, argv);
  wiring.stop();
  return code;
}
