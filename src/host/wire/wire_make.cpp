#include "host/wire/wire_make.h"

#include "host/wire/serial_device_wire.h"
#include "host/wire/stream_wire.h"

namespace host {

std::unique_ptr<Wire> wire_make(const std::string& label, const WireName& name) {
  if (name.kind == WireKind::device) return std::make_unique<SerialDeviceWire>(label, name);
  return std::make_unique<StreamWire>(label, name);
}

}  // namespace host
