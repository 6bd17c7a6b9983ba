// Whether standard error is one of the wires (the caller's terminal or socket, as when a BBS
// hands a native door its caller on standard I/O): a report written there would reach the
// caller, so every report to standard error asks this first and stays quiet when it is.
#pragma once

namespace host {

// Compares descriptor 2 with every wire's descriptors and named files by device and inode.
bool stderr_is_wire();

}  // namespace host
