// The server's listening sockets: bound from the configuration, or handed over ready by the
// service manager (socket activation: LISTEN_PID and LISTEN_FDS, the descriptors from 3 on, named
// by their kinds in LISTEN_FDNAMES, else the kinds in their order), so a port below 1024 needs no
// root for the server itself. Both are non-blocking and closed on exec.
#pragma once
#include <string>
#include <vector>

#include "server/listener_kind.h"
#include "server/server_config.h"

namespace server {

struct Listener {
  const ListenerKind* kind = nullptr;
  int fd = -1;
};

struct Listeners {
  std::vector<Listener> open;
  bool activated = false;  // handed over by the service manager
  // Handed over: the configuration's addresses of the kinds the service manager passed no
  // socket for, which nobody listens on ("telnet 127.0.0.1:2323").
  std::vector<std::string> not_passed;
};

// False with the reason when an address cannot be listened on.
bool listeners_open(const ServerConfig& config, Listeners& l, std::string& error);
void listeners_close(Listeners& l);
// Whether one of them is of a kind the web page's gate takes.
bool listeners_need_web_gate(const Listeners& l);
// Where a listening socket listens ("127.0.0.1:2323", "[::]:513").
std::string listen_text(int fd);

}  // namespace server
