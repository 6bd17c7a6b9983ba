// Whether standard error is one of the wires (the caller's terminal or socket, as when a BBS
// hands a native door its caller on standard I/O): a report written there would reach the
// caller. The host loop tells the reporter (stderr_set_wire) once the wires are made.
#pragma once

namespace host {

// Compares descriptor 2 with every wire's descriptors and named files by device and inode.
bool stderr_among_wires();

}  // namespace host
