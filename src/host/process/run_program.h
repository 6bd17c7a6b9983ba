// Starts another program with no arguments and waits for it: in the foreground on the door's own
// standard input and output, or in a session of its own on a terminal given to it.
#pragma once
#include <sys/types.h>

#include <string>

namespace host {

// Its exit status, or -1 when it could not be started or did not end by itself.
int run_foreground(const std::string& path);

struct Program {
  pid_t pid = -1;
  int report_fd = -1;  // tells whether the exec failed
};

// Starts it; with tty_fd >= 0, as the leader of a new session whose controlling terminal and
// standard input, output and error that terminal is, with TERM set to terminal_type unless that
// is empty. False when it could not be started.
bool program_start(Program& p, const std::string& path, int tty_fd,
                   const std::string& terminal_type = "");
// Whether it has ended, waiting for that when wait is set; then result is as for run_foreground.
bool program_ended(Program& p, bool wait, int& result);

}  // namespace host
