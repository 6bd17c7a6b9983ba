// Wires the host into the PC and starts the door.
#include <cstdio>
#include <string>

#include "game/entry.h"
#include "host/host_wiring.h"
#include "host/machine_config.h"
#include "host/uart_jumpers.h"
#include "host/wire_set.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/uart.h"

namespace {

// The PC's serial cards: a UART on every COM port, set as the PORT setting asks.
void install_serial(const host::MachineConfig& config, const host::WireSet& wires,
                    const char* port_setting) {
  for (const host::UartJumper& u : host::uart_jumpers(port_setting)) {
    pc::uart_install(u.base, u.irq, config.uart, u.com >= 0 ? wires.com[u.com] : nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  host::MachineConfig config;
  std::string error;
  if (!host::machine_config_read(config, error)) {
    std::fprintf(stderr, "zidivozo: %s\n", error.c_str());
    return 1;
  }
  host::WireSet wires;
  host::wire_set_build(config, wires);
  host::HostWiring wiring(config);
  wiring.attach_wires(wires);
  if (!wiring.start(error)) {
    std::fprintf(stderr, "zidivozo: %s\n", error.c_str());
    return 1;
  }
  pc::power_on(wiring);
  install_serial(config, wires, argc > 2 ? argv[2] : nullptr);
  int code = pc::dos_run(game_main, argc, argv);
  wiring.stop();
  host::wire_set_close(wires);
  return code;
}
