// Writes to a descriptor the door does not own (its standard output or error: a file, a terminal,
// or a pipe or socket someone else may never read) without ever waiting on its reader: what does
// not fit now is lost, never the run. The descriptor's own flags are left as found, since they
// are shared with whoever started the door. Async-signal-safe.
#pragma once
#include <cstddef>

namespace host {

// How many of the n bytes went out, waiting at most timeout_ms for room (0: not at all); -1 when
// the descriptor takes nothing more (its reader is gone, or it fails).
long write_without_waiting(int fd, const void* data, size_t n, int timeout_ms = 0);

}  // namespace host
