#include "server/server_loop.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "host/report/run_log.h"
#include "host/wire/telnet_codec.h"
#include "server/caller_name.h"
#include "server/door_process.h"
#include "server/forwarded_for.h"
#include "server/listeners.h"
#include "server/node_files.h"
#include "server/proxy_header.h"
#include "server/rlogin_handshake.h"
#include "server/scores_json.h"
#include "server/web_gate.h"

namespace server {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kHandshakeTime{5000};
constexpr milliseconds kNameTime{60000};
// A door has the time its own end takes to end after the server's SIGTERM (its waits on the
// line give up after 10 s; a second SIGTERM ends it at once) before it is killed.
constexpr milliseconds kDoorSecondSignal{12000};
constexpr milliseconds kDoorKill{20000};
constexpr size_t kNameMax = 20;
constexpr int kNameTries = 3;
// Refused attempts from one address: after a few, each refusal waits longer before it is said.
constexpr double kRefusalsFree = 3;
constexpr milliseconds kRefusalDelayMost{8000};
constexpr size_t kRefusalMemory = 4096;
// A web caller's bytes waiting for the browser: past this the door's line is not read until
// the browser has taken them, as a socket's own buffer would hold the door back.
constexpr size_t kWebQueueMost = 65536;

const char kNamePrompt[] = "Your name for the table (1 to 20 characters): ";

enum class Kind { rlogin, telnet, web };
enum class Stage { proxy, handshake, name, refusing };

struct Connection {
  int fd = -1;               // a web caller's connection is the gate's: -1
  WebCaller* web = nullptr;  // a web caller, until it has a node or is gone
  Kind kind = Kind::rlogin;
  Stage stage = Stage::handshake;
  Address tcp{};         // who connected
  Address peer{};        // whom it counts against: tcp, or whom a listed proxy names
  bool counted = false;  // counted against its address's limit
  std::string in;        // bytes of the handshake so far
  std::string line;      // the name typed so far (telnet)
  int tries = 0;
  host::TelnetDecoder telnet;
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
  const WebGateApi* gate = nullptr;
  WebGate* web = nullptr;
  std::vector<std::unique_ptr<Bridge>> bridges;
  std::map<Address, int> per_address;
  std::map<Address, Refusals> refusals;
  bool ending = false;
  Clock::time_point end_started;
  int end_signals = 0;
};

void say(const std::string& text) {
  host::run_log_write(text.c_str());
}

void send_text(int fd, const std::string& text) {
  // A caller that takes nothing loses the line, never the server's time.
  ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  (void)n;
}

// Text to a caller still in its handshake, on whatever line it came.
void tell(const Server& s, const Connection& c, const std::string& text) {
  if (c.web) s.gate->send(c.web, text);
  else send_text(c.fd, text);
}

std::string who(const Connection& c) {
  return address_text(c.peer);
}

int connections_from(const Server& s, const Address& a) {
  const auto it = s.per_address.find(a);
  return it == s.per_address.end() ? 0 : it->second;
}

void count_in(Server& s, Connection& c) {
  ++s.per_address[c.peer];
  c.counted = true;
}

void count_out(Server& s, const Address& a) {
  auto it = s.per_address.find(a);
  if (it != s.per_address.end() && --it->second <= 0) s.per_address.erase(it);
}

void drop(Server& s, Connection& c) {
  if (c.counted) count_out(s, c.peer);
  if (c.web) s.gate->close_caller(c.web);
  c.web = nullptr;
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
}

bool done(const Connection& c) {
  return c.fd < 0 && !c.web;
}

// A refusal said at once, or later for an address that keeps being refused: it waits in the
// poll with nothing read from it, so a burst of attempts costs the server no more than one.
void refuse(Server& s, Connection& c, const std::string& line, const std::string& why) {
  say("refused " + who(c) + ": " + why);
  if (s.refusals.size() >= kRefusalMemory) s.refusals.clear();
  Refusals& r = s.refusals[c.peer];
  const auto now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - r.last).count();
  r.score = r.score / (1 + seconds / 60) + 1;
  r.last = now;
  std::string text = line + "\r\n";
  if (c.kind == Kind::rlogin) text = std::string(1, '\1') + text;
  c.refusal = text;
  c.stage = Stage::refusing;
  const double over = r.score - kRefusalsFree;
  c.deadline = now + (over > 0 ? std::min(milliseconds(static_cast<int>(over * 1000)),
                                          kRefusalDelayMost)
                               : milliseconds(0));
}

int free_node(const Server& s) {
  for (size_t i = 0; i < s.nodes.size(); ++i)
    if (s.nodes[i].caller.pid == 0) return static_cast<int>(i) + 1;
  return 0;
}

// The caller is in: a node, its files, and the door started on the caller's socket.
void give_node(Server& s, Connection& c, const std::string& name, const Board* board) {
  const int k = free_node(s);
  if (k == 0) {
    const std::string busy = "All " + std::to_string(s.config.nodes) +
                             " nodes are busy, please call again later.";
    tell(s, c, std::string(c.kind == Kind::rlogin ? "\1" : "") + busy + "\r\n");
    say("refused " + who(c) + " (" + name + "): all nodes are busy");
    drop(s, c);
    return;
  }
  NodeCaller caller;
  caller.node = k;
  caller.name = name;
  caller.tag = board ? board->tag : s.config.local_tag;
  caller.board_name = board ? board->name : s.config.local_tag;
  caller.security = board ? board->security : 10;
  caller.address = who(c);
  caller.telnet = c.kind == Kind::telnet;
  // A browser's terminal takes UTF-8.
  caller.utf8 = board ? board->utf8 : c.kind == Kind::web || s.config.telnet_utf8;
  caller.since = time(nullptr);
  std::string error;
  if (!node_prepare(s.config, caller, error)) {
    say("node " + std::to_string(k) + " cannot be given: " + error);
    tell(s, c, std::string(c.kind == Kind::rlogin ? "\1" : "") +
                "The door cannot start, please call again later.\r\n");
    drop(s, c);
    return;
  }
  // The rlogin server's answer: from here on the line is the caller's.
  if (c.kind == Kind::rlogin) send_text(c.fd, std::string(1, '\0'));
  // A web caller's door has a socket pair for its line, the server carrying the bytes between
  // it and the browser's frames.
  int pair[2] = {-1, -1};
  if (c.web && socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) {
    say("node " + std::to_string(k) + " cannot be given: " + strerror(errno));
    drop(s, c);
    return;
  }
  const DoorCommand command{s.binary, node_folder(s.config, k), s.config.log};
  caller.pid = door_start(command, caller, c.web ? pair[1] : c.fd, error);
  if (c.web) close(pair[1]);
  if (caller.pid < 0) {
    say("node " + std::to_string(k) + " cannot be given: " + error);
    if (c.web) close(pair[0]);
    drop(s, c);
    return;
  }
  if (!node_record_write(s.config, caller, error)) say("node " + std::to_string(k) + ": " + error);
  Node& node = s.nodes[static_cast<size_t>(k - 1)];
  node = Node{caller, c.peer, true, -1, !c.web};
  say("node " + std::to_string(k) + " given to " + name + " from " + who(c) + ", door pid " +
      std::to_string(caller.pid));
  if (c.web) {
    auto bridge = std::make_unique<Bridge>();
    bridge->door_fd = pair[0];
    bridge->web = c.web;
    s.bridges.push_back(std::move(bridge));
    c.web = nullptr;
    return;
  }
  // The address's count goes with the node now, until the door ends.
  c.counted = false;
  close(c.fd);
  c.fd = -1;
}

void node_freed(Server& s, Node& node, const std::string& how) {
  say("node " + std::to_string(node.caller.node) + " freed: " + node.caller.name + ", " + how);
  node_record_remove(s.config, node.caller.node);
  if (node.counted) count_out(s, node.peer);
  if (node.pidfd >= 0) close(node.pidfd);
  node = Node{};
}

void rlogin_bytes(Server& s, Connection& c) {
  RloginFields fields;
  size_t used = 0;
  switch (rlogin_scan(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), fields, used)) {
    case HandshakeScan::incomplete:
      return;
    case HandshakeScan::malformed:
      say("closed " + who(c) + ": not an rlogin handshake within 1 KiB");
      drop(s, c);
      return;
    case HandshakeScan::complete:
      break;
  }
  const Admission a = rlogin_admit(fields, c.peer, s.config);
  if (!a.admitted) {
    refuse(s, c, a.refusal, a.why);
    return;
  }
  give_node(s, c, a.name, &s.config.boards[static_cast<size_t>(a.board)]);
}

void ask_name(const Server& s, Connection& c, const std::string& before) {
  tell(s, c, before + kNamePrompt);
}

// The name a caller without a board types, a line at a time.
void name_typed(Server& s, Connection& c, const std::string& data) {
  for (char ch : data) {
    if (ch == '\b' || ch == 0x7f) {
      if (!c.line.empty()) c.line.pop_back();
      continue;
    }
    if (ch != '\r' && ch != '\n') {
      if (c.line.size() < kHandshakeMax) c.line += ch;
      continue;
    }
    if (c.line.empty()) continue;  // the LF of a CR LF, or an empty line
    const bool utf8 = c.kind == Kind::web || s.config.telnet_utf8;
    const std::string name = caller_name_clean(c.line, utf8);
    c.line.clear();
    if (!name.empty() && name.size() <= kNameMax) {
      give_node(s, c, caller_name_tagged(name, s.config.local_tag), nullptr);
      return;
    }
    if (++c.tries >= kNameTries) {
      refuse(s, c, "No name, no game.", "no name of 1 to 20 characters given");
      return;
    }
    ask_name(s, c, "A name is 1 to 20 printable characters.\r\n");
  }
}

void telnet_bytes(Server& s, Connection& c) {
  std::string data, replies;
  host::telnet_decode(c.telnet, reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), data,
                      replies);
  c.in.clear();
  if (!replies.empty()) send_text(c.fd, replies);
  name_typed(s, c, data);
}

// A web connection goes to the gate with whatever was read from it already.
void to_web_gate(Server& s, Connection& c) {
  s.gate->adopt(s.web, c.fd, c.tcp, c.peer, c.in);
  c.fd = -1;
  c.counted = false;  // the gate's link counts it now
  c.in.clear();
}

// A listed proxy in front of the web page may start with a PROXY header or go straight to its
// request (and name the caller in X-Forwarded-For).
bool starts_like_proxy_header(const std::string& in) {
  return in.empty() || in[0] == 'P' || in[0] == '\r';
}

void proxy_bytes(Server& s, Connection& c) {
  ProxyHeader h;
  if (c.kind == Kind::web && !starts_like_proxy_header(c.in)) {
    count_in(s, c);
    to_web_gate(s, c);
    return;
  }
  switch (proxy_scan(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), h)) {
    case ProxyScan::incomplete:
      return;
    case ProxyScan::malformed:
      say("closed " + who(c) + ": a proxy's connection without a PROXY header");
      drop(s, c);
      return;
    case ProxyScan::complete:
      break;
  }
  c.in.erase(0, h.used);
  if (h.has_address) {
    say("connection from " + address_text(h.source) + " through the proxy " + who(c));
    c.peer = h.source;
  }
  if (connections_from(s, c.peer) >= s.config.per_address) {
    say("closed " + who(c) + ": " + std::to_string(s.config.per_address) +
        " connections from there already");
    drop(s, c);
    return;
  }
  count_in(s, c);
  if (c.kind == Kind::web) {
    to_web_gate(s, c);
    return;
  }
  c.stage = c.kind == Kind::telnet ? Stage::name : Stage::handshake;
  if (c.kind == Kind::telnet) ask_name(s, c, "\r\n");
}

void connection_readable(Server& s, Connection& c) {
  char buffer[kHandshakeMax + 1];
  const size_t room = c.stage == Stage::name ? sizeof buffer : kHandshakeMax + 1 - c.in.size();
  const ssize_t n = recv(c.fd, buffer, room, 0);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    say("closed " + who(c) + ": the caller left during the handshake");
    drop(s, c);
    return;
  }
  c.in.append(buffer, static_cast<size_t>(n));
  if (c.stage == Stage::proxy) {
    proxy_bytes(s, c);
    if (c.fd < 0 || c.stage == Stage::proxy || c.in.empty()) return;
  }
  if (c.stage == Stage::handshake) rlogin_bytes(s, c);
  else if (c.stage == Stage::name) telnet_bytes(s, c);
}

int web_in_flight(const Server& s) {
  return s.web ? static_cast<int>(s.gate->connections(s.web) - s.bridges.size()) : 0;
}

bool room_for(const Server& s, Kind kind) {
  return static_cast<int>(s.connections.size()) < s.config.handshakes &&
         (kind != Kind::web || web_in_flight(s) < s.config.handshakes);
}

const char* listener_name(Kind kind) {
  if (kind == Kind::telnet) return " on telnet";
  return kind == Kind::web ? " on the web page" : " on rlogin";
}

void accept_on(Server& s, int listener, Kind kind) {
  for (;;) {
    if (!room_for(s, kind)) return;
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // nobody more (or a caller gone before being taken)
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->kind = kind;
    address_of(peer, c->tcp);
    c->peer = c->tcp;
    say(std::string("connection from ") + who(*c) + listener_name(kind));
    const auto now = Clock::now();
    c->deadline = now + (kind == Kind::telnet ? kNameTime : kHandshakeTime);
    if (address_in_any(c->peer, s.config.proxies)) {
      c->stage = Stage::proxy;
    } else if (connections_from(s, c->peer) >= s.config.per_address) {
      say("closed " + who(*c) + ": " + std::to_string(s.config.per_address) +
          " connections from there already");
      close(fd);
      continue;
    } else if (kind == Kind::web) {
      count_in(s, *c);
      to_web_gate(s, *c);
      continue;
    } else {
      count_in(s, *c);
      c->stage = kind == Kind::telnet ? Stage::name : Stage::handshake;
      if (kind == Kind::telnet) ask_name(s, *c, "\r\n");
    }
    s.connections.push_back(std::move(c));
  }
}

void connection_due(Server& s, Connection& c) {
  if (c.stage == Stage::refusing) {
    tell(s, c, c.refusal);
    drop(s, c);
    return;
  }
  say("closed " + who(c) + ": no handshake within its time");
  drop(s, c);
}

void bridge_close(Server& s, Bridge& b) {
  if (b.web) s.gate->close_caller(b.web);
  b.web = nullptr;
  close(b.door_fd);
  b.door_fd = -1;
}

// The browser's keys to the door, as many as its line takes now; a browser far ahead of the
// door waits, as a telnet caller's socket would make it wait.
void bridge_flush(Server& s, Bridge& b) {
  if (b.door_fd < 0) return;
  if (!b.to_door.empty()) {
    const ssize_t n = send(b.door_fd, b.to_door.data(), b.to_door.size(), MSG_NOSIGNAL);
    if (n > 0) b.to_door.erase(0, static_cast<size_t>(n));
  }
  const bool hold = b.to_door.size() >= kWebQueueMost;
  if (b.web && hold != b.held) s.gate->hold(b.web, hold);
  b.held = hold;
}

void bridge_ready(Server& s, Bridge& b, short revents) {
  if (b.door_fd < 0) return;
  if (revents & POLLOUT) bridge_flush(s, b);
  if (revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[16384];
    const ssize_t n = recv(b.door_fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // The door has hung up (or ended): the browser is told by the connection's close.
    if (n <= 0) {
      bridge_close(s, b);
      return;
    }
    s.gate->send(b.web, std::string_view(buffer, static_cast<size_t>(n)));
  }
}

Connection* web_connection(Server& s, const WebCaller* w) {
  for (auto& c : s.connections)
    if (c->web == w) return c.get();
  return nullptr;
}

Bridge* web_bridge(Server& s, const WebCaller* w) {
  for (auto& b : s.bridges)
    if (b->web == w) return b.get();
  return nullptr;
}

WebHooks web_hooks(Server& s) {
  WebHooks h;
  // A listed proxy's X-Forwarded-For names the caller; anyone else's is the caller's own word.
  h.request = [&s](const Address& tcp, Address& peer, std::string_view forwarded) {
    Address named{};
    if (!address_in_any(tcp, s.config.proxies) || !forwarded_for(forwarded, named) ||
        named == peer)
      return true;
    if (connections_from(s, named) >= s.config.per_address) {
      say("closed " + address_text(named) + " through the proxy " + address_text(tcp) + ": " +
          std::to_string(s.config.per_address) + " connections from there already");
      return false;
    }
    say("connection from " + address_text(named) + " through the proxy " + address_text(tcp));
    count_out(s, peer);
    ++s.per_address[named];
    peer = named;
    return true;
  };
  h.ended = [&s](const Address& from) { count_out(s, from); };
  h.caller_in = [&s](WebCaller* w) {
    if (s.ending) {
      s.gate->close_caller(w);
      return;
    }
    auto c = std::make_unique<Connection>();
    c->web = w;
    c->kind = Kind::web;
    c->peer = s.gate->peer(w);
    c->stage = Stage::name;
    c->deadline = Clock::now() + kNameTime;
    say("caller from " + who(*c) + " on the web page's WebSocket");
    ask_name(s, *c, "");
    s.connections.push_back(std::move(c));
  };
  h.caller_bytes = [&s](WebCaller* w, std::string_view bytes) {
    if (Bridge* b = web_bridge(s, w)) {
      b->to_door.append(bytes);
      bridge_flush(s, *b);
      return;
    }
    Connection* c = web_connection(s, w);
    if (c && c->stage == Stage::name) name_typed(s, *c, std::string(bytes));
  };
  h.caller_gone = [&s](WebCaller* w) {
    // A closed tab is a hang-up: the door finds its line gone and ends as it does then.
    if (Bridge* b = web_bridge(s, w)) {
      b->web = nullptr;
      bridge_close(s, *b);
    }
    if (Connection* c = web_connection(s, w)) {
      if (c->stage != Stage::refusing)
        say("closed " + who(*c) + ": the caller left before playing");
      c->web = nullptr;
    }
  };
  h.scores_json = [&s](std::string& json, std::string& why) {
    return scores_json_run(s.binary, s.config.folder + "/roravoro.scr", json, why);
  };
  return h;
}

void children_ended(Server& s) {
  int status = 0;
  for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
    for (Node& n : s.nodes)
      if (n.child && n.caller.pid == pid) node_freed(s, n, "the door ended with " + door_end_text(status));
  }
}

int doors_running(const Server& s) {
  int n = 0;
  for (const Node& node : s.nodes) n += node.caller.pid != 0;
  return n;
}

void signal_doors(Server& s, int sig) {
  for (const Node& n : s.nodes)
    if (n.caller.pid > 0) kill(n.caller.pid, sig);
}

void start_end(Server& s, const char* signal_name) {
  ++s.end_signals;
  if (s.ending) {
    signal_doors(s, SIGTERM);  // a second signal: the doors end at once
    return;
  }
  s.ending = true;
  s.end_started = Clock::now();
  say(std::string("ending on ") + signal_name + ": " + std::to_string(doors_running(s)) +
      " doors to end");
  listeners_close(s.listeners);
  for (auto& c : s.connections)
    if (!done(*c)) drop(s, *c);
  signal_doors(s, SIGTERM);
}

void reread(Server& s) {
  ServerConfig fresh;
  std::string error;
  if (!server_config_read(s.config.path, fresh, error)) {
    say("the configuration was not read again: " + error);
    return;
  }
  // New callers meet the new boards and limits; the listeners, the nodes and their folder stay.
  s.config.boards = fresh.boards;
  s.config.code = fresh.code;
  s.config.minutes = fresh.minutes;
  s.config.per_address = fresh.per_address;
  s.config.handshakes = fresh.handshakes;
  s.config.proxies = fresh.proxies;
  s.config.local_tag = fresh.local_tag;
  s.config.telnet_utf8 = fresh.telnet_utf8;
  say("the configuration was read again: " + std::to_string(s.config.boards.size()) + " boards");
}

void signals_came(Server& s) {
  signalfd_siginfo info;
  while (read(s.signal_fd, &info, sizeof info) == sizeof info) {
    switch (info.ssi_signo) {
      case SIGCHLD:
        break;
      case SIGHUP:
        if (!s.ending) reread(s);
        break;
      case SIGTERM:
        start_end(s, "SIGTERM");
        break;
      case SIGINT:
        start_end(s, "SIGINT");
        break;
    }
  }
  children_ended(s);
}

int pidfd_open(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// Doors a server before this one started that still run keep their nodes until they end.
void adopt_running_doors(Server& s) {
  for (int k = 1; k <= s.config.nodes; ++k) {
    NodeCaller c;
    if (!node_record_read(s.config, k, c)) continue;
    char cwd[4096];
    const std::string link = "/proc/" + std::to_string(c.pid) + "/cwd";
    const ssize_t n = readlink(link.c_str(), cwd, sizeof cwd - 1);
    const bool ours = n > 0 && std::string(cwd, static_cast<size_t>(n)) == node_folder(s.config, k);
    const int fd = ours ? pidfd_open(c.pid) : -1;
    if (fd < 0) {
      node_record_remove(s.config, k);
      continue;
    }
    Node& node = s.nodes[static_cast<size_t>(k - 1)];
    node.caller = c;
    node.child = false;
    node.pidfd = fd;
    address_parse(c.address, node.peer);
    ++s.per_address[node.peer];
    say("node " + std::to_string(k) + " stays taken: its door (pid " + std::to_string(c.pid) +
        ", " + c.name + ") still runs");
  }
}

// The web page's files: beside the binary in a build folder, in share/ of an installed one.
std::string web_files(const std::string& binary) {
  const std::string dir = binary.substr(0, binary.rfind('/'));
  const std::string beside = dir + "/share/zidivozo/web";
  struct stat st{};
  if (stat((beside + "/index.html").c_str(), &st) == 0) return beside;
  return dir + "/../share/zidivozo/web";
}

bool start(Server& s, std::string& error) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    error = std::string("cannot find the door's own binary: ") + strerror(errno);
    return false;
  }
  s.binary.assign(self, static_cast<size_t>(n));
  if (mkdir(s.config.folder.c_str(), 0750) != 0 && errno != EEXIST) {
    error = "cannot make the folder " + s.config.folder + ": " + strerror(errno);
    return false;
  }
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGCHLD, SIGHUP, SIGTERM, SIGINT}) sigaddset(&set, sig);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
  s.signal_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (s.signal_fd < 0) {
    error = std::string("cannot take signals: ") + strerror(errno);
    return false;
  }
  if (!listeners_open(s.config, s.listeners, error)) return false;
  if (s.listeners.web >= 0) {
    s.gate = web_gate_load(s.binary, error);
    if (!s.gate) return false;
    s.web = s.gate->open(web_files(s.binary), web_hooks(s), error);
    if (!s.web) return false;
  }
  s.nodes.assign(static_cast<size_t>(s.config.nodes), Node{});
  adopt_running_doors(s);
  std::string where = "listening for rlogin on " + listen_text(s.listeners.rlogin);
  if (s.listeners.telnet >= 0) where += ", for telnet on " + listen_text(s.listeners.telnet);
  if (s.listeners.web >= 0) where += ", the web page on " + listen_text(s.listeners.web);
  if (s.listeners.activated) where += " (passed by the service manager)";
  say(where + ", " + std::to_string(s.config.nodes) + " nodes in " + s.config.folder);
  return true;
}

// The poll's time-out: the nearest deadline of a handshake, a refusal or the doors' end.
int wait_ms(const Server& s) {
  Clock::time_point next = Clock::time_point::max();
  for (const auto& c : s.connections) next = std::min(next, c->deadline);
  if (s.ending) {
    const auto second = s.end_started + kDoorSecondSignal, kill_at = s.end_started + kDoorKill;
    next = std::min(next, Clock::now() < second ? second : kill_at);
  }
  const int web = s.web ? s.gate->wait_ms(s.web) : -1;
  if (next == Clock::time_point::max()) return web;
  const auto left = std::chrono::duration_cast<milliseconds>(next - Clock::now()).count();
  const int ours = left <= 0 ? 0 : static_cast<int>(std::min<long long>(left + 1, 1 << 30));
  return web < 0 ? ours : std::min(ours, web);
}

void ending_due(Server& s) {
  const auto now = Clock::now();
  if (s.end_signals < 2 && now >= s.end_started + kDoorSecondSignal) {
    s.end_signals = 2;
    say("doors still running after their time: a second SIGTERM");
    signal_doors(s, SIGTERM);
  }
  if (now >= s.end_started + kDoorKill) {
    say("doors still running: killed");
    signal_doors(s, SIGKILL);
    s.end_started = now;  // the next look after the kills
  }
}

void run(Server& s) {
  std::vector<pollfd> fds;
  std::vector<Connection*> polled;
  std::vector<Node*> adopted;
  std::vector<Bridge*> bridged;
  while (!s.ending || doors_running(s) > 0) {
    fds.clear();
    polled.clear();
    adopted.clear();
    bridged.clear();
    fds.push_back({s.signal_fd, POLLIN, 0});
    const bool room = static_cast<int>(s.connections.size()) < s.config.handshakes;
    for (int l : {s.listeners.rlogin, s.listeners.telnet})
      if (l >= 0) fds.push_back({room ? l : -1, POLLIN, 0});
    if (s.listeners.web >= 0)
      fds.push_back({room_for(s, Kind::web) ? s.listeners.web : -1, POLLIN, 0});
    const size_t first_connection = fds.size();
    for (auto& c : s.connections) {
      fds.push_back({c->stage == Stage::refusing ? -1 : c->fd, POLLIN, 0});
      polled.push_back(c.get());
    }
    const size_t first_adopted = fds.size();
    for (Node& n : s.nodes) {
      if (n.pidfd < 0) continue;
      fds.push_back({n.pidfd, POLLIN, 0});
      adopted.push_back(&n);
    }
    const size_t first_bridge = fds.size();
    for (auto& b : s.bridges) {
      const short events = static_cast<short>(
          (s.gate->queued(b->web) < kWebQueueMost ? POLLIN : 0) |
          (b->to_door.empty() ? 0 : POLLOUT));
      fds.push_back({b->door_fd, events, 0});
      bridged.push_back(b.get());
    }
    if (s.web) s.gate->poll_fds(s.web, fds);
    if (poll(fds.data(), fds.size(), wait_ms(s)) < 0 && errno != EINTR) break;

    if (fds[0].revents) signals_came(s);
    size_t i = 1;
    if (s.listeners.rlogin >= 0 && fds[i++].revents) accept_on(s, s.listeners.rlogin, Kind::rlogin);
    if (s.listeners.telnet >= 0 && fds[i++].revents) accept_on(s, s.listeners.telnet, Kind::telnet);
    if (s.listeners.web >= 0 && fds[i++].revents) accept_on(s, s.listeners.web, Kind::web);
    const auto now = Clock::now();
    for (size_t k = 0; k < polled.size(); ++k) {
      Connection& c = *polled[k];
      if (done(c)) continue;
      if (fds[first_connection + k].revents) connection_readable(s, c);
      if (!done(c) && now >= c.deadline) connection_due(s, c);
    }
    for (size_t k = 0; k < adopted.size(); ++k)
      if (fds[first_adopted + k].revents && adopted[k]->caller.pid != 0)
        node_freed(s, *adopted[k], "its door from before this server's start ended");
    for (size_t k = 0; k < bridged.size(); ++k)
      if (const short r = fds[first_bridge + k].revents) bridge_ready(s, *bridged[k], r);
    if (s.web) s.gate->service(s.web);
    std::erase_if(s.connections, [](const auto& c) { return done(*c); });
    std::erase_if(s.bridges, [](const auto& b) { return b->door_fd < 0; });
    if (s.ending) ending_due(s);
  }
}

}  // namespace

int server_run(const ServerConfig& config) {
  Server s;
  s.config = config;
  std::string error;
  if (!start(s, error)) {
    say("cannot start: " + error);
    std::fprintf(stderr, "zidivozo: %s\n", error.c_str());
    return 1;
  }
  run(s);
  if (s.web) s.gate->close(s.web);
  say("ended");
  return 0;
}

}  // namespace server
