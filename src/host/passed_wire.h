// The caller's connection as a BBS passes it in its drop file (DOOR32.SYS): a descriptor the
// program was started with. It becomes COM1's wire when the sysop named none for COM1, and is
// opened, as every wire is, when the door first uses the port.
#pragma once
#include "host/wire_set.h"

namespace host {

// Makes fd:HANDLE (with ,telnet) the wire behind every UART that had COM1's wire, and COM1's in
// the set; returns it, for the wiring to move its bytes. A handle below 0 is no connection: that
// is reported on standard error with how to name the wire, COM1 then has nothing behind it (no
// carrier), and null is returned.
Wire* wire_set_pass_com1(WireSet& set, int handle, bool telnet);

}  // namespace host
