#include "host/wire/wire_make.h"

#include "host/wire/serial_device_wire.h"
#include "host/wire/stream_wire.h"

namespace host {

std::unique_ptr<Wire> wire_make(const std::string& label, const WireName& name) {
  switch (name.kind) {
    case WireKind::device:
      return std::make_unique<SerialDeviceWire>(label, name);
    case WireKind::tcp:
      return std::make_unique<TcpWire>(label, name);
    case WireKind::listen:
      return std::make_unique<ListenWire>(label, name);
    case WireKind::fd:
      return std::make_unique<DescriptorWire>(label, name);
    case WireKind::stdio:
      return std::make_unique<StdioWire>(label, name);
    case WireKind::door32:
      return std::make_unique<Door32Wire>(label, name);
  }
  return nullptr;
}

}  // namespace host
