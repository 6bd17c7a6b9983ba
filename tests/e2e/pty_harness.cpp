#include "pty_harness.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

extern char** environ;

namespace e2e {
namespace {

// Takes what the program wrote, waiting at most timeout_ms for the first bytes.
void read_some(PtyRun& run, int timeout_ms) {
  pollfd p{run.master, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return;
  char buf[4096];
  ssize_t n;
  while ((n = read(run.master, buf, sizeof buf)) > 0) {
    run.output.append(buf, static_cast<size_t>(n));
    pty_screen_feed(run.screen, std::string(buf, static_cast<size_t>(n)));
  }
}

void check_exit(PtyRun& run) {
  if (run.exited || run.pid <= 0) return;
  int status = 0;
  if (waitpid(run.pid, &status, WNOHANG) != run.pid) return;
  run.exited = true;
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.exit_signal = WTERMSIG(status);
}

}  // namespace

bool pty_start(PtyRun& run, const std::vector<std::string>& args, const std::string& dir,
               const std::vector<std::string>& env, int rows, int cols) {
  std::vector<std::string> command{ZIDIVOZO_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  return pty_start_command(run, command, dir, env, rows, cols);
}

bool pty_start_command(PtyRun& run, const std::vector<std::string>& command_line,
                       const std::string& dir, const std::vector<std::string>& env, int rows,
                       int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&run.master, &run.slave, nullptr, nullptr, &ws) != 0) return false;
  pty_screen_reset(run.screen, rows, cols);
  tcgetattr(run.slave, &run.modes_at_start);
  fcntl(run.master, F_SETFL, fcntl(run.master, F_GETFL) | O_NONBLOCK);
  fcntl(run.master, F_SETFD, FD_CLOEXEC);

  ChildCommand command;
  child_program(command, command_line, env);

  run.pid = fork();
  if (run.pid < 0) return false;
  if (run.pid == 0) {
    close(run.master);
    int slave = dup(run.slave);
    if (login_tty(slave) != 0 || chdir(dir.c_str()) != 0) _exit(126);
    close(run.slave);
    execve(command.argv[0], command.argv.data(), command.envp.data());
    _exit(127);
  }
  return true;
}

void pty_send(PtyRun& run, const std::string& bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = write(run.master, bytes.data() + off, bytes.size() - off);
    if (n > 0) {
      off += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    } else {
      read_some(run, 10);  // the program may wait for us to take its output first
    }
  }
}

void pty_drain(PtyRun& run) {
  read_some(run, 0);
}

bool pty_read_until(PtyRun& run, const std::string& text, int timeout_ms) {
  int64_t end = now_ms() + timeout_ms;
  while (run.output.find(text) == std::string::npos) {
    int64_t left = end - now_ms();
    if (left <= 0) return false;
    read_some(run, static_cast<int>(left < 50 ? left : 50));
  }
  return true;
}

bool pty_wait_screen(PtyRun& run, const std::string& text, int timeout_ms) {
  int64_t end = now_ms() + timeout_ms;
  while (pty_screen_text(run.screen).find(text) == std::string::npos) {
    int64_t left = end - now_ms();
    if (left <= 0) return false;
    read_some(run, static_cast<int>(left < 50 ? left : 50));
  }
  return true;
}

void pty_resize(PtyRun& run, int rows, int cols) {
  read_some(run, 0);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(run.master, TIOCSWINSZ, &ws);
  bool alternate = run.screen.alternate;
  std::string pending = run.screen.pending;  // a sequence cut in two by a read
  pty_screen_reset(run.screen, rows, cols);
  run.screen.alternate = alternate;
  run.screen.pending = pending;
  run.screen.normal = run.screen.cells;
}

bool pty_wait_exit(PtyRun& run, int timeout_ms) {
  int64_t end = now_ms() + timeout_ms;
  for (;;) {
    check_exit(run);
    if (run.exited) {
      read_some(run, 0);  // what it wrote last
      return true;
    }
    int64_t left = end - now_ms();
    if (left <= 0) return false;
    read_some(run, static_cast<int>(left < 20 ? left : 20));
  }
}

termios pty_modes(const PtyRun& run) {
  termios t{};
  tcgetattr(run.slave, &t);
  return t;
}

void pty_close(PtyRun& run) {
  if (run.pid > 0 && !run.exited) {
    kill(run.pid, SIGKILL);
    int status;
    waitpid(run.pid, &status, 0);
    run.exited = true;
  }
  if (run.master >= 0) close(run.master);
  if (run.slave >= 0) close(run.slave);
  run.master = run.slave = -1;
}

std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
  // A setting given replaces this process's of the same name.
  auto given = [&](const char* setting) {
    for (const std::string& e : extra) {
      size_t eq = e.find('=');
      if (eq != std::string::npos && strncmp(setting, e.c_str(), eq + 1) == 0) return true;
    }
    return false;
  };
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    if (strncmp(*e, "ZIDIVOZO_", 9) != 0 && strncmp(*e, "TERM=", 5) != 0 && !given(*e))
      environment.push_back(*e);
  }
  if (!given("TERM=")) environment.push_back("TERM=xterm");
  for (const std::string& e : extra) environment.push_back(e);
  return environment;
}

bool pty_same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

void child_command(ChildCommand& c, const std::vector<std::string>& args,
                   const std::vector<std::string>& env) {
  std::vector<std::string> command_line{ZIDIVOZO_BINARY};
  command_line.insert(command_line.end(), args.begin(), args.end());
  child_program(c, command_line, env);
}

void child_program(ChildCommand& c, const std::vector<std::string>& command_line,
                   const std::vector<std::string>& env) {
  c.environment = child_environment(env);
  c.args = command_line;
  for (std::string& a : c.args) c.argv.push_back(a.data());
  c.argv.push_back(nullptr);
  for (std::string& e : c.environment) c.envp.push_back(e.data());
  c.envp.push_back(nullptr);
}

int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

}  // namespace e2e
