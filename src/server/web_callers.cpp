#include "server/web_callers.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/forwarded_for.h"
#include "server/handshakes.h"
#include "server/name_prompt.h"
#include "server/scores_json.h"

namespace server {

namespace {

// A web caller's bytes waiting for the browser: past this the door's line is not read until
// the browser has taken them, as a socket's own buffer would hold the door back.
constexpr size_t kWebQueueMost = 65536;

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

}  // namespace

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

WebHooks web_hooks(Server& s) {
  WebHooks h;
  // A listed proxy's X-Forwarded-For names the caller; anyone else's is the caller's own word.
  h.request = [&s](const Address& tcp, Address& peer, std::string_view forwarded) {
    Address named{};
    if (!address_in_any(tcp, s.config.proxies) || !forwarded_for(forwarded, named) || named == peer)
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
    if (c && c->stage == Stage::name) {
      c->in.assign(bytes);
      name_bytes(s, *c);
    }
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

std::string web_files(const std::string& binary) {
  const std::string dir = binary.substr(0, binary.rfind('/'));
  const std::string beside = dir + "/share/zidivozo/web";
  struct stat st {};
  if (stat((beside + "/index.html").c_str(), &st) == 0) return beside;
  return dir + "/../share/zidivozo/web";
}

void bridges_poll_fds(Server& s, std::vector<pollfd>& fds, std::vector<Bridge*>& polled) {
  for (auto& b : s.bridges) {
    const short events = static_cast<short>((s.gate->queued(b->web) < kWebQueueMost ? POLLIN : 0) |
                                            (b->to_door.empty() ? 0 : POLLOUT));
    fds.push_back({b->door_fd, events, 0});
    polled.push_back(b.get());
  }
}

}  // namespace server
