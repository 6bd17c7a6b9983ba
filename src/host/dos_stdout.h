// DOS standard output redirected, as a DOS program's is under a BBS or a script: with no terminal
// as the local screen, what the door writes to its standard output handles goes byte for byte to
// the process's standard output when that is a file or a pipe. The run never waits on it: a
// reader that takes nothing loses the text (what waits is bounded), never the caller's game.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace host {

constexpr size_t kDosStdoutPendingMost = 64 * 1024;

struct DosStdout {
  int fd = -1;  // -1: not redirected, or the reader went away
  std::string pending;
};

// Whether a wire uses the file of this device and inode (the caller's line on standard I/O).
using UsedByWire = std::function<bool(dev_t, ino_t)>;

// Redirects to fd when it is a regular file or a pipe that no wire uses; false (and nothing
// redirected) otherwise.
bool dos_stdout_open(DosStdout& out, int fd, const UsedByWire& used_by_wire = nullptr);
void dos_stdout_put(DosStdout& out, uint8_t byte);
// Writes what waits as far as the reader takes it now, or within timeout_ms; called before the
// PC sleeps and, with a short timeout, at the end.
void dos_stdout_flush(DosStdout& out, int timeout_ms = 0);

}  // namespace host
