// The part of the door server's configuration that stays for the server's life: read at its
// start, never again (a reload leaves it be). The rest, what a reload reads again, is
// server_config.h's.
#pragma once
#include <string>

namespace server {

// A listening address as written ("0.0.0.0:513", "[::]:513"), split.
struct ListenAddress {
  std::string text;  // empty: not listening
  std::string host;  // without brackets; empty: every address
  std::string port;
};

constexpr int kMaxNodes = 65535;  // as many as a 16-bit node number names

// What stays for the server's life: read at its start, never again (a reload leaves it be).
struct ServerSetUp {
  std::string path;           // the file read
  bool server_table = false;  // the file has a [server] table
  ListenAddress rlogin;
  ListenAddress telnet;
  ListenAddress web;  // the web page and its WebSocket callers
  int nodes = 16;
  std::string folder = "/var/lib/zidivozo";
  std::string log;
};

}  // namespace server
