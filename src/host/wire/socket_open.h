// The sockets of tcp: and listen: wires, non-blocking and closed on exec. Both wait (for the
// connection, for the caller), but a SIGTERM or SIGINT ends the wait: the wire then cannot be
// opened, and the door's run ends as the signal asks.
#pragma once
#include <functional>
#include <string>

namespace host {

// What ends those waits early: whether the run was asked to end, and a descriptor that turns
// readable when it may have been (drain empties it). The process's signal handling sets it;
// unset, a wait ends only by itself.
struct SocketWaitBreak {
  int wake_fd = -1;
  bool (*asked)() = nullptr;
  void (*drain)() = nullptr;
};
void socket_wait_break_set(const SocketWaitBreak& b);
// Whether the run has been asked to end, which breaks a wait off.
bool socket_wait_break_asked();

// How long a connection out may take before it is given up.
constexpr int kConnectTimeoutMs = 30'000;

// A connection to host:port, trying each of its addresses in turn; -1 with the reason.
int socket_connect(const std::string& host, const std::string& port, std::string& reason);
// Listens on host:port (an empty host: every address), tells `waiting` where, waits for one
// caller and closes the listening socket once the caller is in; -1 with the reason.
int socket_accept_caller(const std::string& host, const std::string& port,
                         const std::function<void(const std::string& where)>& waiting,
                         std::string& reason);

// The address and port at the other end of a network socket ("192.0.2.7:40312", "[::1]:2323");
// empty for anything else (a local socket, a pipe, a terminal).
std::string socket_peer_text(int fd);

}  // namespace host
