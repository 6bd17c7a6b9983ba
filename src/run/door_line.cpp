#include "run/door_line.h"

#include <cstdio>

#include "pc/serial_line.h"
#include "serial/com_port.h"
#include "state/door_state.h"

namespace run {

DoorLine door_line(const std::vector<host::UartJumper>& uart_cards, const host::WireSet& wires) {
  DoorLine line;
  const int n = door_state.com_number;
  const bool driver_port = n >= 0 && n < pc::kDriverPorts;
  if (com_port.mode == PortMode::fossil) {
    line.port = "FOSSIL port " + std::to_string(n);
    if (driver_port) line.wire = wires.fossil[n];
    return line;
  }
  if (com_port.mode == PortMode::multiport) {
    line.port = "multiport port " + std::to_string(n);
    if (driver_port) line.wire = wires.digi[n];
    return line;
  }
  line.port = "COM" + std::to_string(n);
  if (com_port.port_given) {
    char at[32];
    std::snprintf(at, sizeof at, "the UART at %Xh", com_port.uart_base);
    line.port = at;
  }
  for (const host::UartJumper& u : uart_cards) {
    if (com_port.uart_base != 0 && u.base == com_port.uart_base && u.com >= 0)
      line.wire = wires.com[u.com];
  }
  return line;
}

}  // namespace run
