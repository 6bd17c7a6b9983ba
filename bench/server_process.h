// A door server as the benchmarks run it: a scratch folder with its configuration, its rlogin
// listener bound on loopback and passed to it as a service manager does, its doors found through
// the nodes' records, and rlogin callers of one open board.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "caller.h"
#include "pty_harness.h"

namespace bench {

struct ServerRun {
  std::string dir;
  int port = 0;
  int listener = -1;
  pid_t pid = -1;
  int nodes = 0;
};

// Descriptors enough for many callers, as a service's unit gives them (LimitNOFILE).
inline void raise_descriptor_limit() {
  rlimit r{};
  getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_NOFILE, &r);
}

inline bool server_start(ServerRun& s, int nodes, const std::string& extra = "") {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "zidivozo-bench-server-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return false;
  s.dir = pattern;
  s.nodes = nodes;
  std::ofstream(s.dir + "/server.conf")
      << "[server]\nnodes = " << nodes << "\nfolder = \"" << s.dir << "/doors\"\nlog = \"" << s.dir
      << "/server.log\"\nper_address = 10000\nhandshakes = 10000\n"
      << extra << "\n[[board]]\ntag = \"AB\"\nname = \"Alpha Board\"\nfrom = [\"127.0.0.0/8\"]\n";
  s.listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s.listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      listen(s.listener, 4096) != 0)
    return false;
  socklen_t len = sizeof a;
  getsockname(s.listener, reinterpret_cast<sockaddr*>(&a), &len);
  s.port = ntohs(a.sin_port);
  const std::string command = "LISTEN_PID=$$ LISTEN_FDS=1 exec '" + std::string(ZIDIVOZO_BINARY) +
                              "' --serve '" + s.dir + "/server.conf'";
  e2e::ChildCommand child;
  e2e::child_program(child, {"/bin/sh", "-c", command}, {});
  s.pid = fork();
  if (s.pid == 0) {
    const int fd = fcntl(s.listener, F_DUPFD, 10);
    dup2(fd, 3);
    if (!freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stdout)) _exit(2);
    execve(child.argv[0], child.argv.data(), child.envp.data());
    _exit(127);
  }
  for (int i = 0; i < 500; ++i) {
    std::ifstream log(s.dir + "/server.log");
    std::stringstream text;
    text << log.rdbuf();
    if (text.str().find("listening") != std::string::npos) return true;
    usleep(10000);
  }
  return false;
}

// The doors that run now, from the nodes' records.
inline std::vector<pid_t> server_doors(const ServerRun& s) {
  std::vector<pid_t> doors;
  for (int k = 1; k <= s.nodes; ++k) {
    std::ifstream who(s.dir + "/doors/node" + std::to_string(k) + "/node.who");
    long pid = 0;
    if (who >> pid && pid > 0 && kill(static_cast<pid_t>(pid), 0) == 0)
      doors.push_back(static_cast<pid_t>(pid));
  }
  return doors;
}

inline std::string server_log(const ServerRun& s) {
  std::ifstream log(s.dir + "/server.log");
  std::stringstream text;
  text << log.rdbuf();
  return text.str();
}

// SIGTERM, its end waited for; the folder removed. The exit code.
inline int server_stop(ServerRun& s) {
  int status = 0;
  kill(s.pid, SIGTERM);
  waitpid(s.pid, &status, 0);
  close(s.listener);
  std::filesystem::remove_all(s.dir);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string rlogin_handshake(const std::string& name) {
  return std::string(1, '\0') + "" + '\0' + "[AB]" + name + '\0' + "ansi" + '\0';
}

}  // namespace bench
