// The wires of the machine configuration, made (not opened: each opens when the door first uses
// its port) and owned here. Ports named by the same text share one wire, as a FOSSIL driver's
// port 0 drives COM1's own line.
#pragma once
#include <memory>
#include <vector>

#include "host/machine_config.h"
#include "host/wire/wire.h"

namespace host {

struct WireSet {
  std::vector<std::unique_ptr<Wire>> wires;
  Wire* com[kComPorts] = {};
  Wire* fossil[pc::kDriverPorts] = {};
  Wire* digi[pc::kDriverPorts] = {};
  bool any_fossil = false, any_digi = false;
};

void wire_set_build(const MachineConfig& cfg, WireSet& set);
// Closes every wire: last output out, modes put back.
void wire_set_close(WireSet& set);

}  // namespace host
