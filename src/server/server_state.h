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
#include "server/listeners.h"
#include "server/name_prompt.h"
#include "server/node_files.h"
#include "server/server_config.h"
#include "server/web_gate.h"

namespace server {

using Clock = std::chrono::steady_clock;

enum class Kind { rlogin, telnet, web };
enum class Stage { proxy, handshake, name, refusing };

struct Connection {
  int fd = -1;               // a web caller's connection is the gate's: -1
  WebCaller* web = nullptr;  // a web caller, until it has a node or is gone
  Kind kind = Kind::rlogin;
  Stage stage = Stage::handshake;
  Address tcp{};   // who connected
  Address peer{};  // whom it counts against: tcp, or whom a listed proxy names
  bool counted = false;  // counted against its address's limit
  std::string in;        // bytes of the handshake so far
  NamePrompt prompt;     // a telnet caller's name, asked for
  std::string refusal;   // said when its time comes (stage refusing)
  Clock::time_point deadline;
};

struct Node {
  NodeCaller caller;
  Address peer{};
  bool child = false;  // a child of this server; otherwise a door from before its start
  int pidfd = -1;      // a door from before: tells its end
  bool counted = true;  // its address's count goes with it (a web caller's stays with its link)
};

// A web caller's node: the door's end of a socket pair on one side, the browser on the other.
struct Bridge {
  int door_fd = -1;
  WebCaller* web = nullptr;
  std::string to_door;  // the browser's keys the door has not taken yet
  bool held = false;    // the browser's bytes held back until the door takes these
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
  const WebGateApi* gate = nullptr;  // the web page's, when the server has one
  WebGate* web = nullptr;
  std::vector<std::unique_ptr<Bridge>> bridges;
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
// The connection's address as the log and the node's record show it.
std::string who(const Connection& c);
int connections_from(const Server& s, const Address& a);
void count_in(Server& s, Connection& c);
void count_out(Server& s, const Address& a);
// The connection closed and no longer counted; the loop forgets it.
void drop(Server& s, Connection& c);
bool done(const Connection& c);

}  // namespace server
