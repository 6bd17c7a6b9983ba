#include "door_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "pty_harness.h"

namespace e2e {

namespace {

int loopback_listener(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0) return -1;
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

DoorServer::DoorServer() {
  rlogin_fd = loopback_listener(rlogin_port);
  telnet_fd = loopback_listener(telnet_port);
}

DoorServer::~DoorServer() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // Doors left by a test that failed half-way are ended with it: each node's record names its
  // door's process.
  for (int node = 1; node <= 64; ++node) {
    const std::string who = node_file(*this, node, "node.who");
    if (!who.empty() && std::atoi(who.c_str()) > 0) kill(std::atoi(who.c_str()), SIGKILL);
  }
  close(rlogin_fd);
  close(telnet_fd);
}

void server_configure(DoorServer& s, const std::string& server_keys, const std::string& boards) {
  testing_pc::write_file(s.conf, "[server]\nfolder = \"" + s.folder + "\"\nlog = \"" + s.log_path +
                                     "\"\n" + server_keys + "\n" + boards);
}

bool server_start(DoorServer& s, const std::vector<std::string>& env) {
  const std::string command = "LISTEN_PID=$$ LISTEN_FDS=2 LISTEN_FDNAMES=rlogin:telnet exec '" +
                              s.binary + "' --serve '" + s.conf + "'";
  const size_t freed_before = count_of(server_log(s), "listening for rlogin");
  ChildCommand child;
  child_program(child, {"/bin/sh", "-c", command}, env);
  s.pid = fork();
  if (s.pid < 0) return false;
  if (s.pid == 0) {
    const int rlogin = fcntl(s.rlogin_fd, F_DUPFD, 10), telnet = fcntl(s.telnet_fd, F_DUPFD, 10);
    dup2(rlogin, 3);
    dup2(telnet, 4);
    execve(child.argv[0], child.argv.data(), child.envp.data());
    _exit(127);
  }
  return server_log_wait(s, "listening for rlogin", 10000, static_cast<int>(freed_before) + 1);
}

bool server_stop(DoorServer& s, int timeout_ms) {
  if (s.pid <= 0) return true;
  kill(s.pid, SIGTERM);
  const int64_t end = now_ms() + timeout_ms;
  int status = 0;
  while (waitpid(s.pid, &status, WNOHANG) == 0) {
    if (now_ms() > end) return false;
    poll(nullptr, 0, 20);
  }
  s.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  s.pid = -1;
  return true;
}

std::string server_log(const DoorServer& s) {
  return testing_pc::file_exists(s.log_path) ? testing_pc::read_file(s.log_path) : "";
}

bool server_log_wait(const DoorServer& s, const std::string& text, int timeout_ms, int count) {
  const int64_t end = now_ms() + timeout_ms;
  while (count_of(server_log(s), text) < static_cast<size_t>(count)) {
    if (now_ms() > end) return false;
    poll(nullptr, 0, 20);
  }
  return true;
}

std::string node_file(const DoorServer& s, int node, const std::string& name) {
  const std::string path = s.folder + "/node" + std::to_string(node) + "/" + name;
  return testing_pc::file_exists(path) ? testing_pc::read_file(path) : "";
}

std::string rlogin_bytes(const std::string& client, const std::string& server_user,
                         const std::string& terminal) {
  return std::string(1, '\0') + client + '\0' + server_user + '\0' + terminal + '\0';
}

bool rlogin_call(DoorServer& s, Caller& c, const std::string& bytes) {
  if (!caller_connect(c, s.rlogin_port, 5000)) return false;
  caller_send(c, bytes);
  return true;
}

bool start_and_quit(Caller& c, std::string& why) {
  if (!caller_wait_screen(c, "PRESS ANY KEY TO START", 60000)) {
    why = "no start prompt";
    return false;
  }
  caller_send(c, " ");
  if (!caller_wait_screen(c, "ENTER ROW LETTER", 10000)) {
    why = "no game";
    return false;
  }
  caller_send(c, "q");
  return true;
}

namespace {

double wall_seconds() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The squares (row * 8 + column) the door's generator puts its eight bombs on for a seed: a
// draw on a bomb moves on to the next free square.
std::vector<int> bombs_of(uint16_t seed) {
  uint32_t state = seed;
  std::vector<int> bombs;
  while (bombs.size() < 8) {
    state = state * 22695477u + 1u;
    int square = static_cast<int>(64 * ((state >> 16) & 32767) / 32768);
    while (std::find(bombs.begin(), bombs.end(), square) != bombs.end()) square = (square + 1) % 64;
    bombs.push_back(square);
  }
  return bombs;
}

// Reads until text is among the bytes the door sent from `from` on; seen_at, when given, is the
// time it was found.
bool wait_text_from(Caller& c, const std::string& text, size_t from, int timeout_ms,
                    double* seen_at = nullptr) {
  const int64_t end = now_ms() + timeout_ms;
  for (;;) {
    if (seen_at) *seen_at = wall_seconds();
    if (c.received.find(text, from) != std::string::npos) return true;
    if (now_ms() >= end || c.closed) return false;
    caller_wait_bytes(c, c.received.size() + 1, 20);
  }
}

}  // namespace

bool call_and_blast(DoorServer& s, Caller& c, const std::string& handshake, int hits,
                    std::string& why) {
  c = Caller{};
  if (!rlogin_call(s, c, handshake)) {
    why = "no connection";
    return false;
  }
  const std::string wanted =
      hits == 8 ? "YOU DESTROYED ALL 8 BOMBS" : "YOU DESTROYED " + std::to_string(hits) + " BOMB";
  size_t from = 0;  // where this game's bytes begin
  for (int game = 0; game < 10; ++game) {
    double seen = 0;
    if (!wait_text_from(c, "PRESS ANY KEY TO START", from, 60000, &seen)) {
      why = "no start prompt";
      return false;
    }
    // The prompt's own second: a prompt that came early in its second, or late on a loaded
    // machine, may have been drawn in the second before, and then the game is played again.
    const auto seed = static_cast<uint16_t>(static_cast<int64_t>(seen) & 0xFFFF);
    caller_send(c, " ");
    if (!wait_text_from(c, "ENTER ROW LETTER", from, 10000)) {
      why = "no game";
      return false;
    }
    const std::vector<int> bombs = bombs_of(seed);
    std::vector<int> marks(bombs.begin(), bombs.begin() + hits);
    for (int square = 0; marks.size() < 8; ++square)
      if (std::find(bombs.begin(), bombs.end(), square) == bombs.end()) marks.push_back(square);
    for (int square : marks)
      caller_send(c, std::string{static_cast<char>('a' + square / 8),
                                 static_cast<char>('1' + square % 8), 'x'});
    if (!wait_text_from(c, "ARE YOU READY", from, 10000)) {
      why = "the eight marks were not taken";
      return false;
    }
    caller_send(c, "y");
    if (!wait_text_from(c, "DESTROYED", from, 10000)) {
      why = "no result line after the blast";
      return false;
    }
    if (c.received.find(wanted, from) != std::string::npos) return true;
    if (!wait_text_from(c, "PLAY AGAIN", from, 10000)) {
      why = "no question to play again";
      return false;
    }
    from = c.received.size();
    caller_send(c, "y");
  }
  why = "ten games and the marks never where the bombs were";
  return false;
}

bool play_and_quit(Caller& c, std::string& why) {
  if (!start_and_quit(c, why)) return false;
  if (!caller_wait_closed(c, 30000)) {
    why = "the door did not close the line";
    return false;
  }
  return true;
}

}  // namespace e2e
