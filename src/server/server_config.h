// The door server's configuration: a TOML file the sysop edits by hand.
//
//   [server]   rlogin, telnet, web, telnet_utf8, local_tag, name, nodes, folder, minutes, code, log,
//              per_address, anonymous_per_address, anonymous_nodes, handshakes, proxies,
//              origins
//   [[board]]  tag, name, password, from, security, utf8
//
// Every key is checked when the file is read: an unknown key, a value of the wrong type or out
// of its range is refused with the file's name, the line and why, before anything listens.
#pragma once
#include <string>
#include <vector>

#include "server/address_range.h"
#include "server/server_set_up.h"

namespace server {

struct Board {
  std::string tag;   // 1 to 8 letters, digits, '-' or '_'
  std::string name;  // the board's name as its callers see it (the door's BBS name)
  std::string password;
  bool has_password = false;
  std::vector<AddressRange> from;
  int security = 10;
  bool utf8 = false;  // the board passes its callers' UTF-8 through
};

constexpr size_t kMaxTag = 8;

// What a reload (SIGHUP) reads again: the callers who come after it meet the new rules.
struct ServerRules {
  bool telnet_utf8 = true;  // telnet callers' terminals take UTF-8
  std::string local_tag = "LAN";
  std::string name;  // the BBS name callers without a board see; the machine's host name unless set
  int minutes = 30;
  std::string code = "zidivozo";
  int per_address = 8;                // connections at once from one address
  int anonymous_per_address = 2;      // the same for callers without a board (telnet, web)
  int anonymous_nodes = 0;            // the most nodes they hold at once; 0: half the nodes
  int handshakes = 64;                // handshakes in flight at once
  std::vector<AddressRange> proxies;  // who may send a PROXY header
  std::vector<std::string> origins;   // web pages that may open the WebSocket; empty: any
  std::vector<Board> boards;
};

struct ServerConfig : ServerSetUp, ServerRules {};

// The most nodes callers without a board may hold at once.
int anonymous_nodes_most(const ServerConfig& config);

// Reads the file; false with "PATH:LINE: why" (or "PATH: why") when it is refused, a line for
// each fault the file has.
bool server_config_read(const std::string& path, ServerConfig& config, std::string& error);
// The same from text, for the tests and the fuzz target; the path names it in errors.
bool server_config_parse(const std::string& text, const std::string& path, ServerConfig& config,
                         std::string& error);

// The node folder FOLDER/nodeK.
std::string node_folder(const ServerConfig& config, int node);

}  // namespace server
