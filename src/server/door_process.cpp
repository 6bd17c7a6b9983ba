#include "server/door_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace server {

namespace {

// The server's own machine configuration is no door's: every door gets exactly its own.
void door_environment(const DoorCommand& command, const NodeCaller& c) {
  for (bool again = true; again;) {
    again = false;
    for (char** e = environ; *e; ++e) {
      if (std::strncmp(*e, "ZIDIVOZO_", 9) == 0 || std::strncmp(*e, "LISTEN_", 7) == 0) {
        const std::string name(*e, std::strcspn(*e, "="));
        unsetenv(name.c_str());
        again = true;
        break;
      }
    }
  }
  setenv("ZIDIVOZO_COM1", door_wire_name(c).c_str(), 1);
  setenv("ZIDIVOZO_DISPLAY", ("unix:" + command.folder + "/console.sock").c_str(), 1);
  if (!command.log.empty()) setenv("ZIDIVOZO_LOG", command.log.c_str(), 1);
}

// What went wrong in the child before the door ran, told to the server through a pipe that the
// door's exec closes.
enum class Step : int { line, folder, program };

struct Failure {
  Step step;
  int error;
};

[[noreturn]] void fail(int told, Step step) {
  const Failure f{step, errno};
  ssize_t n = write(told, &f, sizeof f);
  (void)n;
  _exit(127);
}

[[noreturn]] void run_door(const DoorCommand& command, const NodeCaller& c, int socket_fd,
                           int told) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD}) signal(s, SIG_DFL);
  setsid();
  if (socket_fd != kDoorSocketFd && dup2(socket_fd, kDoorSocketFd) < 0) fail(told, Step::line);
  fcntl(kDoorSocketFd, F_SETFD, 0);
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    // With a run log the door's line about its end is there; without, it goes where the
    // server's own lines go.
    if (!command.log.empty()) dup2(null, 2);
  }
  if (chdir(command.folder.c_str()) != 0) fail(told, Step::folder);
  door_environment(command, c);
  char name[] = "zidivozo";
  char config[] = "game.cfg";
  char* argv[] = {name, config, nullptr};
  execv(command.binary.c_str(), argv);
  fail(told, Step::program);
}

std::string failure_text(const DoorCommand& command, const Failure& f) {
  const std::string why = strerror(f.error);
  switch (f.step) {
    case Step::line:
      return "cannot give the door its line: " + why;
    case Step::folder:
      return "cannot enter the node's folder " + command.folder + ": " + why;
    case Step::program:
      break;
  }
  return "cannot run the door's program " + command.binary + ": " + why;
}

}  // namespace

std::string door_wire_name(const NodeCaller& c) {
  std::string name = "fd:" + std::to_string(kDoorSocketFd);
  if (c.line == CallerLine::telnet) name += ",telnet";
  if (c.line == CallerLine::rlogin) name += ",rlogin";
  if (c.utf8) name += ",utf8";
  return name;
}

pid_t door_start(const DoorCommand& command, const NodeCaller& c, int socket_fd,
                 std::string& error) {
  // The pipe's write end stands above the descriptors the child sets (the line on 3), and the
  // door's exec closes it: end of file is a door that runs.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    error = std::string("cannot start the door: ") + strerror(errno);
    return -1;
  }
  const int told = fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
  close(ends[1]);
  const pid_t pid = told < 0 ? -1 : fork();
  if (pid < 0) {
    error = std::string("cannot start the door: ") + strerror(errno);
    close(ends[0]);
    if (told >= 0) close(told);
    return -1;
  }
  if (pid == 0) {
    close(ends[0]);
    run_door(command, c, socket_fd, told);
  }
  close(told);
  Failure f{};
  ssize_t n;
  while ((n = read(ends[0], &f, sizeof f)) < 0 && errno == EINTR) {}
  close(ends[0]);
  if (n == static_cast<ssize_t>(sizeof f)) {
    waitpid(pid, nullptr, 0);
    error = failure_text(command, f);
    return -1;
  }
  return pid;
}

std::string door_end_text(int status) {
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    const char* why = code == 0   ? "a normal end"
                      : code == 1 ? "a failure or a forced end, as the door's own end line says"
                                  : "the door could not be run";
    return "exit code " + std::to_string(code) + " (" + why + ")";
  }
  if (WIFSIGNALED(status)) {
    const char* name = sigabbrev_np(WTERMSIG(status));
    return std::string("killed by SIG") + (name ? name : std::to_string(WTERMSIG(status)).c_str());
  }
  return "ended";
}

}  // namespace server
