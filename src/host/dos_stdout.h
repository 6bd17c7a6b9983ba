// DOS standard output redirected, as a DOS program's is under a BBS or a script: with no terminal
// as the local screen, what the door writes to DOS standard output goes byte for byte to the
// process's standard output when that is a file or a pipe.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace host {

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
// Writes what waits; called before the PC sleeps and at the end.
void dos_stdout_flush(DosStdout& out);

}  // namespace host
