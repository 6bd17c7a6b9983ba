#include "server/handshakes.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "server/caller_name.h"
#include "server/name_prompt.h"
#include "server/node_table.h"
#include "server/proxy_header.h"
#include "server/rlogin_handshake.h"

namespace server {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kHandshakeTime{5000};
// Refused attempts from one address: after a few, each refusal waits longer before it is said.
constexpr double kRefusalsFree = 3;
constexpr milliseconds kRefusalDelayMost{8000};
constexpr size_t kRefusalMemory = 4096;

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
  c.deadline =
      now + (over > 0 ? std::min(milliseconds(static_cast<int>(over * 1000)), kRefusalDelayMost)
                      : milliseconds(0));
}

// The caller's address holds all the connections it may already: this one is closed unheard.
bool too_many(const Server& s, const Connection& c) {
  if (connections_from(s, c.peer) < s.config.per_address) return false;
  say("closed " + who(c) + ": " + std::to_string(s.config.per_address) +
      " connections from there already");
  return true;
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

}  // namespace

void ask_name(const Server& s, Connection& c, const std::string& before) {
  tell(s, c, before + kNamePrompt);
}

void name_bytes(Server& s, Connection& c) {
  std::string name, replies;
  // A browser's terminal takes UTF-8 (and sends no telnet commands: UTF-8 has no byte 255).
  const bool utf8 = c.kind == Kind::web || s.config.telnet_utf8;
  const NameAnswer answer = name_prompt_take(
      c.prompt, reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), utf8, name, replies);
  c.in.clear();
  if (!replies.empty()) tell(s, c, replies);
  switch (answer) {
    case NameAnswer::waiting:
      return;
    case NameAnswer::named:
      give_node(s, c, caller_name_tagged(name, s.config.local_tag), nullptr);
      return;
    case NameAnswer::again:
      ask_name(s, c, kNameAgain);
      return;
    case NameAnswer::given_up:
      refuse(s, c, "No name, no game.", "no name of 1 to 20 characters given");
      return;
  }
}

namespace {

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
  if (too_many(s, c)) {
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

int web_in_flight(const Server& s) {
  return s.web ? static_cast<int>(s.gate->connections(s.web) - s.bridges.size()) : 0;
}

const char* listener_name(Kind kind) {
  if (kind == Kind::telnet) return " on telnet";
  return kind == Kind::web ? " on the web page" : " on rlogin";
}

}  // namespace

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
  if (c.stage == Stage::handshake)
    rlogin_bytes(s, c);
  else if (c.stage == Stage::name)
    name_bytes(s, c);
}

bool room_for(const Server& s, Kind kind) {
  return static_cast<int>(s.connections.size()) < s.config.handshakes &&
         (kind != Kind::web || web_in_flight(s) < s.config.handshakes);
}

void accept_on(Server& s, int listener, Kind kind) {
  for (;;) {
    if (!room_for(s, kind)) return;
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    const int fd =
        accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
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
    } else if (too_many(s, *c)) {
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

}  // namespace server
