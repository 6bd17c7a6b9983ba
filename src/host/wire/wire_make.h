// The wire of one name, of its kind: a serial device's, or a connection's (made, not opened).
// The one place that turns a kind of name into a kind of wire.
#pragma once
#include <memory>
#include <string>

#include "host/wire/wire.h"

namespace host {

std::unique_ptr<Wire> wire_make(const std::string& label, const WireName& name);

}  // namespace host
