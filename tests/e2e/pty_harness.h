// Runs the door's binary in a pseudo-terminal, as a sysop's terminal would: keys in, screen
// bytes out, the exit code, and the terminal's modes before and after.
//
// The whole-program tests run the door's build on the fast clock (zidivozo-fast-clock): its
// clocks run twenty times as fast, so that the presents, title and farewell pauses pass in about
// a second. Servers they start run doors of the same build, which inherit its rate.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pty_screen.h"

namespace e2e {

// The setting that puts the door on real time, for a test whose assertions hold the door's own
// times against the wall clock (how long an end or a pause takes, which second a game was
// seeded in): each that gives it says why.
inline constexpr const char* kRealClock = "FAST_CLOCK_RATE=1";

struct PtyRun {
  pid_t pid = -1;
  int master = -1;
  int slave = -1;  // kept open here so the modes can be read after the program is gone
  termios modes_at_start{};
  std::string output;  // everything the program wrote so far
  PtyScreen screen;    // what the terminal shows after it
  bool exited = false;
  int exit_code = -1;   // when it exited
  int exit_signal = 0;  // when a signal ended it
};

// Starts the binary with these arguments in a pty of rows x cols, working in dir, with these
// NAME=VALUE settings added to the environment (the ZIDIVOZO_ ones of this process left out).
bool pty_start(PtyRun& run, const std::vector<std::string>& args, const std::string& dir,
               const std::vector<std::string>& env = {}, int rows = 25, int cols = 80);
// The same for another program: command_line[0] is its path, the rest its arguments.
bool pty_start_command(PtyRun& run, const std::vector<std::string>& command_line,
                       const std::string& dir, const std::vector<std::string>& env = {},
                       int rows = 25, int cols = 80);
void pty_send(PtyRun& run, const std::string& bytes);
// Takes what the program wrote so far, without waiting.
void pty_drain(PtyRun& run);
// Reads output until it contains text; false when the timeout came first.
bool pty_read_until(PtyRun& run, const std::string& text, int timeout_ms);
// Reads output until the screen shows text somewhere; false when the timeout came first.
bool pty_wait_screen(PtyRun& run, const std::string& text, int timeout_ms);
// Changes the terminal's size, as a sysop resizing the window does (the program gets SIGWINCH).
void pty_resize(PtyRun& run, int rows, int cols);
// Reads output until the program has ended; false when the timeout came first.
bool pty_wait_exit(PtyRun& run, int timeout_ms);
// The terminal's modes now.
termios pty_modes(const PtyRun& run);
// Ends the program if it still runs and closes the pty.
void pty_close(PtyRun& run);

// The same modes: flags and control characters.
bool pty_same_modes(const termios& a, const termios& b);

// The environment a started binary gets: this process's, less its ZIDIVOZO_ settings, with
// TERM=xterm and these NAME=VALUE settings added, each in place of this process's of its name.
std::vector<std::string> child_environment(const std::vector<std::string>& extra);

// The binary's command line and environment as execve takes them, built before fork (after it,
// only async-signal-safe calls are made).
struct ChildCommand {
  std::vector<std::string> args, environment;
  std::vector<char*> argv, envp;
};
void child_command(ChildCommand& c, const std::vector<std::string>& args,
                   const std::vector<std::string>& env);
// The same for another program: command_line[0] is its path.
void child_program(ChildCommand& c, const std::vector<std::string>& command_line,
                   const std::vector<std::string>& env);

// Milliseconds on the monotonic clock, for the tests' timeouts.
int64_t now_ms();

}  // namespace e2e
