#include "run/passed_line.h"

#include "door/upcalls.h"
#include "host/passed_wire.h"

namespace run {

namespace {

struct PassedLine {
  const host::MachineConfig* config = nullptr;
  host::WireSet* wires = nullptr;
  host::HostWiring* wiring = nullptr;
  bool none = false;  // the run has no line for its caller, which has been said
} passed;

}  // namespace

void passed_line_install(const host::MachineConfig& config, host::WireSet& wires,
                         host::HostWiring& wiring) {
  passed = {&config, &wires, &wiring};
  door_upcalls.com1_wire_named = [] { return passed.config->com_named[0]; };
  door_upcalls.com1_wire_passed = [](int handle, bool telnet) {
    passed.wiring->attach_wire(
        *host::wire_set_pass_com1(*passed.wires, *passed.config, handle, telnet));
  };
  door_upcalls.line_settled = [](bool local_run) { passed.wiring->settle_display(local_run); };
  door_upcalls.com1_no_line = [](const char* why) {
    host::wire_set_no_com1_line(*passed.wires, why);
    passed.none = true;
  };
}

bool passed_line_none() {
  return passed.none;
}

}  // namespace run
