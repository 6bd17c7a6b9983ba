// What the door server's loop keeps: the connections whose handshake is in flight, the nodes
// and their doors, the connections counted by address; and what every part of the loop does
// with them.
#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/address_range.h"
#include "server/listener_kind.h"
#include "server/listeners.h"
#include "server/name_prompt.h"
#include "server/node_files.h"
#include "server/server_config.h"
#include "server/web_page.h"

namespace server {

using Clock = std::chrono::steady_clock;

struct Connection {
  int fd = -1;                         // a web caller's connection is the gate's: -1
  WebCaller* web = nullptr;            // a web caller, until it has a node or is gone
  const ListenerKind* kind = nullptr;  // the listener it came on
  Stage stage = Stage::handshake;
  Address tcp{};         // who connected
  Address peer{};        // whom it counts against: tcp, or whom a listed proxy names
  bool counted = false;  // counted against its address's limit
  std::string in;        // bytes of the handshake so far
  NamePrompt prompt;     // a telnet caller's name, asked for
  std::string refusal;   // said when its time comes (stage refusing)
  Clock::time_point deadline;
};

struct Node {
  NodeCaller caller;
  Address peer{};
  bool child = false;      // a child of this server; otherwise a door from before its start
  int pidfd = -1;          // a door from before: tells its end
  bool counted = true;     // its address's count goes with it (a web caller's stays with its link)
  bool anonymous = false;  // its caller came without a board
};

struct Refusals {
  double score = 0;
  Clock::time_point last;
};

struct Server {
  ServerConfig config;
  std::string binary;
  Listeners listeners;
  int signal_fd = -1;
  std::vector<std::unique_ptr<Connection>> connections;
  std::vector<Node> nodes;  // index node - 1; pid 0: free
  WebCallers web;
  std::map<Address, int> per_address;
  std::map<Address, Refusals> refusals;
  bool ending = false;
  Clock::time_point end_started;
  int end_signals = 0;
};

// A line of the server's events in the run log (and on standard error when it has none).
void say(const std::string& text);
void say_on_stderr(bool on);
// Bytes for a connection the server still holds; a caller that takes nothing loses them.
void send_text(int fd, const std::string& text);
// Text to a caller still in its handshake, on whatever line it came.
void tell(const Server& s, const Connection& c, const std::string& text);
// A line that refuses the caller, as its listener's kind says it.
std::string refusal_text(const Connection& c, const std::string& line);
// Whether the caller's terminal takes UTF-8: as its board says, else as its listener's kind and
// the telnet callers' setting say.
bool caller_takes_utf8(const Server& s, const Connection& c, const Board* board);
// The connection's address as the log and the node's record show it.
std::string who(const Connection& c);
// The connections each address holds: in their handshake, or in a node until its door ends.
int connections_from(const Server& s, const Address& a);
void count_in(Server& s, Connection& c);
void count_out(Server& s, const Address& a);
// The connection closed and no longer counted; the loop forgets it.
void drop(Server& s, Connection& c);
bool done(const Connection& c);

}  // namespace server
