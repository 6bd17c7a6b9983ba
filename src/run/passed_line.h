// The caller's connection as a BBS passes it in its drop file: the door's questions about COM1's
// wire answered from the machine configuration, the passed descriptor made COM1's wire, a run
// with no line for its caller noted, and the display settled once the run's line is known.
#pragma once
#include "host/host_wiring.h"
#include "host/machine_config.h"
#include "host/wire_set.h"

namespace run {

// Fills in the door's upcalls for COM1's wire. The records must outlive the run.
void passed_line_install(const host::MachineConfig& config, host::WireSet& wires,
                         host::HostWiring& wiring);
// The run has no line for its caller (which has been said on standard error).
bool passed_line_none();

}  // namespace run
