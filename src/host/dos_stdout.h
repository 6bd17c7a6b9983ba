// DOS standard output redirected, as a DOS program's is under a BBS or a script: with no terminal
// as the local screen, what the door writes to DOS standard output goes byte for byte to the
// process's standard output when that is a file or a pipe.
#pragma once
#include <cstdint>
#include <string>

namespace host {

struct DosStdout {
  int fd = -1;  // -1: not redirected, or the reader went away
  std::string pending;
};

// Redirects to fd when it is a regular file or a pipe; false (and nothing redirected) otherwise.
bool dos_stdout_open(DosStdout& out, int fd);
void dos_stdout_put(DosStdout& out, uint8_t byte);
// Writes what waits; called before the PC sleeps and at the end.
void dos_stdout_flush(DosStdout& out);

}  // namespace host
