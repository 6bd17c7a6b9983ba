// What the host undoes itself when it must end the run from a signal handler, the door's own
// closing out of reach: the sysop's shell's process group is ended, the terminal taken back from
// it, the display socket removed, and what the PC was asked to do at a sudden end is done (the
// drop file written back, the busy lock removed). Each part is made ready in plain memory while
// the run goes on; carrying it out takes only async-signal-safe calls.
#pragma once
#include <sys/types.h>

namespace host {

// The socket at path, while it is still the one of this device and inode.
void last_resort_socket(const char* path, dev_t dev, ino_t ino);
void last_resort_socket_gone();
// The process group of a program the door runs, and the terminal it was given (-1: none), which
// goes back to the door's own process group; 0 when none runs.
void last_resort_program(pid_t group, int terminal_fd);
void last_resort_program_gone();

// Does it all, once; async-signal-safe. The terminal's modes and the wires' descriptors are the
// caller's to give back, after this.
void last_resort_carry_out();

// Gives the terminal (when it is the door's controlling terminal) to this process group, or back
// to the door's own with group 0; async-signal-safe.
void terminal_foreground(int terminal_fd, pid_t group);

}  // namespace host
