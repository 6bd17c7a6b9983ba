#include "run/passed_line.h"

#include "door/upcalls.h"
#include "host/passed_wire.h"

namespace run {

namespace {

struct PassedLine {
  const host::MachineConfig* config = nullptr;
  host::WireSet* wires = nullptr;
  host::HostWiring* wiring = nullptr;
  bool none = false;
} passed;

}  // namespace

void passed_line_install(const host::MachineConfig& config, host::WireSet& wires,
                         host::HostWiring& wiring) {
  passed = {&config, &wires, &wiring};
  door_upcalls.com1_wire_named = [] { return passed.config->com_named[0]; };
  door_upcalls.com1_wire_passed = [](int handle, bool telnet) {
    host::Wire* wire = host::wire_set_pass_com1(*passed.wires, handle, telnet);
    if (wire) passed.wiring->attach_wire(*wire);
    passed.none = wire == nullptr;
  };
}

bool passed_line_none() {
  return passed.none;
}

}  // namespace run
