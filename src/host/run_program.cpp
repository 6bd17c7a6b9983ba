#include "host/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/signals.h"

namespace host {

int run_foreground(const std::string& path) {
  // The child tells through this pipe, closed by a successful exec, that it could not start.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  signals_child_started();
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    // Dispositions the door set must not reach the child; ignored ones would survive exec.
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE}) {
      signal(sig, SIG_DFL);
    }
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    execv(path.c_str(), argv);
    int e = errno;
    ssize_t w = write(report[1], &e, sizeof e);
    (void)w;
    _exit(127);
  }
  close(report[1]);
  int result = -1;
  if (pid > 0) {
    int e = 0;
    ssize_t got;
    do {
      got = read(report[0], &e, sizeof e);
    } while (got < 0 && errno == EINTR);
    int status = 0;
    pid_t w;
    do {
      w = waitpid(pid, &status, 0);
    } while (w < 0 && errno == EINTR);
    if (got <= 0 && w == pid && WIFEXITED(status)) result = WEXITSTATUS(status);
  }
  close(report[0]);
  signals_child_ended();
  return result;
}

}  // namespace host
