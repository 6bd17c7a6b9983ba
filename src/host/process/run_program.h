// Starts another program with no arguments and waits for it: in the foreground on the door's own
// standard input and output, or in a session of its own on a terminal given to it. Either way it
// leads a process group of its own, which goes when the run must end while it runs (a signal):
// the group and whatever the program started are hung up, and killed should they linger.
#pragma once
#include <sys/types.h>

#include <string>

namespace host {

// Its exit status, or -1 when it could not be started or did not end by itself. With
// terminal_fd >= 0 (the door's terminal, when it is the door's controlling terminal) the program
// is given the terminal's foreground, so that the keyboard's signals are its own, and the door
// takes it back afterwards. With error_fd >= 0 (the terminal it runs on) that is its standard
// error too, not the door's, which a BBS may send to a log or nowhere.
int run_foreground(const std::string& path, int terminal_fd = -1, int error_fd = -1);

struct Program {
  pid_t pid = -1;
  int report_fd = -1;  // tells whether the exec failed
  // The door's terminal, whose foreground a program started without a terminal of its own is
  // given (set before the start); -1: none.
  int terminal_fd = -1;
  // The standard error of a program started without a terminal of its own (set before the
  // start); -1: the door's.
  int error_fd = -1;
};

// Starts it; with tty_fd >= 0, as the leader of a new session whose controlling terminal and
// standard input, output and error that terminal is, with TERM set to terminal_type unless that
// is empty. False when it could not be started, or the run is ending.
bool program_start(Program& p, const std::string& path, int tty_fd,
                   const std::string& terminal_type = "");
// Whether it has ended, waiting for that when wait is set; then result is as for run_foreground.
bool program_ended(Program& p, bool wait, int& result);
// Ends its process group and every process it started, whatever their groups: a hang-up, then,
// for what is left after a moment, a kill; result -1.
void program_end(Program& p, int& result);

}  // namespace host
