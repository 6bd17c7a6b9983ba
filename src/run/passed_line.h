// The caller's connection as a BBS passes it in its drop file: the door's question about COM1's
// wire answered from the machine configuration, and the passed descriptor made COM1's wire.
#pragma once
#include "host/host_wiring.h"
#include "host/machine_config.h"
#include "host/wire_set.h"

namespace run {

// Fills in the door's upcalls for COM1's wire. The records must outlive the run.
void passed_line_install(const host::MachineConfig& config, host::WireSet& wires,
                         host::HostWiring& wiring);
// The BBS passed no connection (which has been said on standard error).
bool passed_line_none();

}  // namespace run
