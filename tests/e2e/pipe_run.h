// Runs the door's binary as a BBS or a script does, without a terminal: standard input from
// /dev/null, standard output and standard error each into a pipe of its own.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

// A local run without a terminal says nobody can play it, unless its display is named as none:
// for the runs of the sample local drop files that test something else.
inline constexpr const char* kHeadlessOnPurpose = "ZIDIVOZO_DISPLAY=none";

struct PipeRun {
  std::string out;  // standard output
  std::string err;  // standard error
  bool exited = false;
  int exit_code = -1;
  int exit_signal = 0;
};

// Runs the binary with these arguments in dir, with these NAME=VALUE settings added to the
// environment, until it ends; false when it had not ended after timeout_ms (it is then killed).
bool pipe_run(PipeRun& run, const std::vector<std::string>& args, const std::string& dir,
              const std::vector<std::string>& env = {}, int timeout_ms = 20000);
// The same as the user uid, in its own group of that number, when this process is the superuser
// (one that is not is such a user already, and runs it as itself).
bool pipe_run_as(PipeRun& run, uid_t uid, const std::vector<std::string>& args,
                 const std::string& dir, const std::vector<std::string>& env = {},
                 int timeout_ms = 20000);

// Starts the binary as pipe_run does, in a session of its own with standard input from /dev/null,
// but with standard output and error on the descriptors given; its pid, or -1.
pid_t headless_start(const std::vector<std::string>& args, const std::string& dir,
                     const std::vector<std::string>& env, int out_fd, int err_fd);
// Waits up to timeout_ms for it to end; false (and it still runs) when it had not.
bool headless_wait(pid_t pid, int timeout_ms, int& exit_code);

}  // namespace e2e
