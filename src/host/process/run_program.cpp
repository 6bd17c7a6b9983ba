#include "host/process/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/process/signals.h"

namespace host {

bool program_start(Program& p, const std::string& path, int tty_fd,
                   const std::string& terminal_type) {
  // The environment is made before the fork: the child only calls what is safe there.
  std::string term = "TERM=" + terminal_type;
  std::vector<char*> env;
  if (!terminal_type.empty()) env.push_back(term.data());
  for (char** e = environ; *e; ++e) {
    if (terminal_type.empty() || strncmp(*e, "TERM=", 5) != 0) env.push_back(*e);
  }
  env.push_back(nullptr);
  // The child tells through this pipe, closed by a successful exec, that it could not start.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    if (tty_fd >= 0) {
      setsid();
      ioctl(tty_fd, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; ++fd) dup2(tty_fd, fd);
      if (tty_fd > 2) close(tty_fd);
    }
    // Dispositions the door set must not reach the child; ignored ones would survive exec.
    for (int sig :
         {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE, SIGXFSZ}) {
      signal(sig, SIG_DFL);
    }
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    execve(path.c_str(), argv, env.data());
    int e = errno;
    ssize_t w = write(report[1], &e, sizeof e);
    (void)w;
    _exit(127);
  }
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return false;
  }
  p.pid = pid;
  p.report_fd = report[0];
  return true;
}

bool program_ended(Program& p, bool wait, int& result) {
  int status = 0;
  pid_t w;
  do {
    w = waitpid(p.pid, &status, wait ? 0 : WNOHANG);
  } while (w < 0 && errno == EINTR);
  if (w == 0) return false;
  // Ended: the report pipe's far end is closed, so this read does not wait.
  int e = 0;
  ssize_t got;
  do {
    got = read(p.report_fd, &e, sizeof e);
  } while (got < 0 && errno == EINTR);
  close(p.report_fd);
  result = got <= 0 && w == p.pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  p = Program{};
  return true;
}

int run_foreground(const std::string& path) {
  signals_child_started();
  Program p;
  int result = -1;
  if (program_start(p, path, -1)) program_ended(p, true, result);
  signals_child_ended();
  return result;
}

}  // namespace host
