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

[[noreturn]] void run_door(const DoorCommand& command, const NodeCaller& c, int socket_fd) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD}) signal(s, SIG_DFL);
  setsid();
  if (socket_fd != kDoorSocketFd && dup2(socket_fd, kDoorSocketFd) < 0) _exit(127);
  fcntl(kDoorSocketFd, F_SETFD, 0);
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    // With a run log the door's line about its end is there; without, it goes where the
    // server's own lines go.
    if (!command.log.empty()) dup2(null, 2);
  }
  if (chdir(command.folder.c_str()) != 0) _exit(127);
  door_environment(command, c);
  char name[] = "zidivozo";
  char config[] = "game.cfg";
  char* argv[] = {name, config, nullptr};
  execv(command.binary.c_str(), argv);
  _exit(127);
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
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start the door: ") + strerror(errno);
    return -1;
  }
  if (pid == 0) run_door(command, c, socket_fd);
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
