// The port the door opened, as the run log names it, and the wire that stands behind it.
#pragma once
#include <string>
#include <vector>

#include "host/uart_jumpers.h"
#include "host/wire/wire.h"
#include "host/wire_set.h"

namespace run {

struct DoorLine {
  std::string port;
  const host::Wire* wire = nullptr;  // none: nothing stands behind the port
};

// Named as the door was told: by the drop file's COM number, the PORT setting's address, or the
// driver's port; the wire found among the run's UART cards and wires.
DoorLine door_line(const std::vector<host::UartJumper>& uart_cards, const host::WireSet& wires);

}  // namespace run
