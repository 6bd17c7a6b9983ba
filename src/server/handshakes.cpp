#include "server/handshakes.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "server/admission.h"
#include "server/caller_name.h"
#include "server/name_prompt.h"
#include "server/node_table.h"
#include "server/proxy_header.h"
#include "server/rlogin_handshake.h"

namespace server {

namespace {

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

// The connection goes to the web page with what was read from it; the page's link counts it.
void to_web_page(Server& s, Connection& c) {
  web_adopt(s.web, c.fd, c.tcp, c.peer, c.in);
  c.fd = -1;
  c.counted = false;
  c.in.clear();
}

// Whom the connection counts against is known, and it may be heard: counted, and on to its
// listener's first stage (for the web page, to the page's gate).
void address_known(Server& s, Connection& c) {
  count_in(s, c);
  if (c.kind->web_gate) {
    to_web_page(s, c);
    return;
  }
  if (c.kind->anonymous && !anonymous_room(s, c)) {
    drop(s, c);
    return;
  }
  c.stage = c.kind->first_stage;
  if (c.stage == Stage::name) ask_name(s, c, "\r\n");
}

// A listed proxy in front of the web page may start with a PROXY header or go straight to its
// request (and name the caller in X-Forwarded-For, which the page's gate counts by).
bool starts_like_proxy_header(const std::string& in) {
  return in.empty() || in[0] == 'P' || in[0] == '\r';
}

// How many of the bytes waiting after those read belong to the PROXY header or the handshake the
// connection waits for: all of them until it is whole, then none beyond its end.
size_t bytes_of_the_stage(const Connection& c, const std::string& waiting) {
  const std::string all = c.in + waiting;
  const auto* p = reinterpret_cast<const uint8_t*>(all.data());
  size_t end = all.size();
  if (c.stage == Stage::handshake) {
    RloginFields fields;
    size_t used = 0;
    if (rlogin_scan(p, all.size(), fields, used) == HandshakeScan::complete) end = used;
  } else if (!c.kind->web_gate || starts_like_proxy_header(all)) {
    ProxyHeader h;
    if (proxy_scan(p, all.size(), h) == ProxyScan::complete) end = h.used;
  }
  return end - c.in.size();
}

void proxy_bytes(Server& s, Connection& c) {
  ProxyHeader h;
  if (c.kind->web_gate && !starts_like_proxy_header(c.in)) {
    count_in(s, c);
    to_web_page(s, c);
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
  if (!address_room(s, c.peer, who(c))) {
    drop(s, c);
    return;
  }
  address_known(s, c);
}

}  // namespace

void ask_name(const Server& s, Connection& c, const std::string& before) {
  // The name is given the server's own tag: it may be as long as fits beside it.
  c.prompt.most = std::min(kNameMax, caller_name_room(s.config.local_tag));
  tell(s, c, before + name_prompt_question(c.prompt));
}

void name_bytes(Server& s, Connection& c) {
  std::string name, replies;
  // A browser's terminal sends no telnet commands: UTF-8 has no byte 255.
  const NameAnswer answer =
      name_prompt_take(c.prompt, reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(),
                       caller_takes_utf8(s, c, nullptr), name, replies);
  c.in.clear();
  if (!replies.empty()) tell(s, c, replies);
  switch (answer) {
    case NameAnswer::waiting:
      return;
    case NameAnswer::named:
      give_node(s, c, caller_name_tagged(name, s.config.local_tag), nullptr);
      return;
    case NameAnswer::again:
      ask_name(s, c, name_prompt_again(c.prompt));
      return;
    case NameAnswer::given_up:
      refuse(s, c, "No name, no game.",
             "no name of 1 to " + std::to_string(c.prompt.most) + " characters given");
      return;
  }
}

void connection_readable(Server& s, Connection& c) {
  char buffer[kHandshakeMax + 1];
  const size_t room = c.stage == Stage::name ? sizeof buffer : kHandshakeMax + 1 - c.in.size();
  // A PROXY header or a handshake is read no further than its end: what follows it stays in the
  // socket, for the next stage, or for the door as the caller's first keys (typed before the
  // server's zero byte, they came with the handshake).
  const bool to_its_end = c.stage == Stage::proxy || c.stage == Stage::handshake;
  ssize_t n = recv(c.fd, buffer, room, to_its_end ? MSG_PEEK : 0);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    say("closed " + who(c) + ": the caller left during the handshake");
    drop(s, c);
    return;
  }
  if (to_its_end) {
    const size_t part = bytes_of_the_stage(c, std::string(buffer, static_cast<size_t>(n)));
    n = recv(c.fd, buffer, part, 0);  // the bytes just seen, as far as the stage goes
    if (n <= 0) return;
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

void accept_on(Server& s, const Listener& listener) {
  const ListenerKind& kind = *listener.kind;
  while (handshake_room(s, kind)) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    const int fd = accept4(listener.fd, reinterpret_cast<sockaddr*>(&peer), &size,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // nobody more (or a caller gone before being taken)
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->kind = &kind;
    address_of(peer, c->tcp);
    c->peer = c->tcp;
    say("connection from " + who(*c) + " " + kind.on);
    c->deadline = Clock::now() + kind.handshake_time;
    // A listed proxy says whom the connection is from before it may be counted.
    if (address_in_any(c->peer, s.config.proxies)) {
      c->stage = Stage::proxy;
    } else if (!address_room(s, c->peer, who(*c))) {
      close(fd);
      continue;
    } else {
      address_known(s, *c);
      if (done(*c)) continue;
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
