#include "server/server_state.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "host/report/log_text.h"
#include "host/report/run_log.h"

namespace server {

namespace {

// Without a run log the server's events go where a service's lines go: standard error.
bool lines_on_stderr = false;

}  // namespace

void say(const std::string& text) {
  host::run_log_write(text.c_str());
  if (lines_on_stderr) std::fprintf(stderr, "zidivozo: %s\n", host::log_text(text).c_str());
}

void send_text(int fd, const std::string& text) {
  // A caller that takes nothing loses the line, never the server's time.
  ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  (void)n;
}

void tell(const Server& s, const Connection& c, const std::string& text) {
  if (c.web)
    web_say(s.web, c.web, text);
  else
    send_text(c.fd, text);
}

std::string refusal_text(const Connection& c, const std::string& line) {
  return std::string(c.kind->refusal_prefix) + line + "\r\n";
}

bool caller_takes_utf8(const Server& s, const Connection& c, const Board* board) {
  if (board) return board->utf8;
  return c.kind->utf8_always || s.config.telnet_utf8;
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
  if (c.web) web_hang_up(s.web, c.web);
  c.web = nullptr;
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
}

bool done(const Connection& c) {
  return c.fd < 0 && !c.web;
}

void say_on_stderr(bool on) {
  lines_on_stderr = on;
}

}  // namespace server
