// The caller's connection as a BBS passes it in its drop file (DOOR32.SYS): a descriptor the
// program was started with. It becomes COM1's wire when the sysop named none for COM1 (or named
// door32, the passed descriptor with options of the sysop's), and is opened, as every wire is,
// when the door first uses the port.
#pragma once
#include <string>

#include "host/wire_set.h"

namespace host {

// Makes fd:HANDLE the wire behind every UART that had COM1's wire, and COM1's in the set; returns
// it, for the wiring to move its bytes. It speaks telnet when the file says so, unless the
// descriptor is a terminal: that is the board's own pseudo-terminal, with the board's telnet
// server in front of it. A door32 name for COM1 adds its options (,telnet always speaks it).
Wire* wire_set_pass_com1(WireSet& set, const MachineConfig& config, int handle, bool telnet);

// COM1 has nothing behind it (no carrier), for this reason, which is reported on standard error
// (the run log alone while standard error is a wire) with how to name the caller's wire.
void wire_set_no_com1_line(WireSet& set, const std::string& why);

}  // namespace host
