#include "server/web_page.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

namespace server {

int web_in_flight(const WebCallers& w) {
  return w.page ? static_cast<int>(w.module->connections(w.page) - w.bridges.size()) : 0;
}

void web_adopt(const WebCallers& w, int fd, const Address& tcp, const Address& peer,
               std::string_view read) {
  w.module->adopt(w.page, fd, tcp, peer, read);
}

void web_say(const WebCallers& w, WebCaller* caller, std::string_view text) {
  w.module->send(caller, text);
}

void web_hang_up(const WebCallers& w, WebCaller* caller) {
  w.module->close_caller(caller);
}

Bridge* web_bridge(WebCallers& w, const WebCaller* caller) {
  for (auto& b : w.bridges)
    if (b->web == caller) return b.get();
  return nullptr;
}

void web_bridge_close(WebCallers& w, Bridge& b) {
  if (b.web) w.module->close_caller(b.web);
  b.web = nullptr;
  close(b.door_fd);
  b.door_fd = -1;
}

int web_door_line(WebCallers& w, WebCaller* caller, std::string& error) {
  int pair[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) {
    error = strerror(errno);
    return -1;
  }
  auto bridge = std::make_unique<Bridge>();
  bridge->door_fd = pair[0];
  bridge->web = caller;
  w.bridges.push_back(std::move(bridge));
  return pair[1];
}

void web_door_started(WebCallers& w, WebCaller*& caller, int line, bool started) {
  close(line);
  Bridge* b = web_bridge(w, caller);
  if (!b) return;
  if (started) {
    caller = nullptr;  // the bridge's now
    return;
  }
  b->web = nullptr;  // still the connection's, which is dropped
  web_bridge_close(w, *b);
}

}  // namespace server
