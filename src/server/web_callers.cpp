#include "server/web_callers.h"

#include <errno.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/admission.h"
#include "server/forwarded_for.h"
#include "server/handshakes.h"
#include "server/name_prompt.h"
#include "server/node_files.h"
#include "server/scores_json.h"
#include "server/server_state.h"

namespace server {

namespace {

// A web caller's bytes waiting for the browser: past this the door's line is not read until
// the browser has taken them, as a socket's own buffer would hold the door back.
constexpr size_t kWebQueueMost = 65536;

// The browser's keys to the door, as many as its line takes now; a browser far ahead of the
// door waits, as a telnet caller's socket would make it wait.
void bridge_flush(WebCallers& w, Bridge& b) {
  if (b.door_fd < 0) return;
  if (!b.to_door.empty()) {
    const ssize_t n = send(b.door_fd, b.to_door.data(), b.to_door.size(), MSG_NOSIGNAL);
    if (n > 0) b.to_door.erase(0, static_cast<size_t>(n));
  }
  const bool hold = b.to_door.size() >= kWebQueueMost;
  if (b.web && hold != b.held) w.module->hold(b.web, hold);
  b.held = hold;
}

void bridge_ready(WebCallers& w, Bridge& b, short revents) {
  if (b.door_fd < 0) return;
  if (revents & POLLOUT) bridge_flush(w, b);
  if (revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[16384];
    const ssize_t n = recv(b.door_fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // The door has hung up (or ended): the browser is told by the connection's close.
    if (n <= 0) {
      web_bridge_close(w, b);
      return;
    }
    w.module->send(b.web, std::string_view(buffer, static_cast<size_t>(n)));
  }
}

bool same_origin(const std::string& a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

Connection* web_connection(Server& s, const WebCaller* w) {
  for (auto& c : s.connections)
    if (c->web == w) return c.get();
  return nullptr;
}

WebHooks web_hooks(Server& s) {
  WebHooks h;
  // A listed proxy's X-Forwarded-For names the caller; anyone else's is the caller's own word.
  h.request = [&s](const Address& tcp, Address& peer, std::string_view forwarded) {
    Address named{};
    if (!address_in_any(tcp, s.config.proxies) || !forwarded_for(forwarded, named) || named == peer)
      return true;
    if (!address_room(s, named, address_text(named) + " through the proxy " + address_text(tcp)))
      return false;
    say("connection from " + address_text(named) + " through the proxy " + address_text(tcp));
    count_out(s, peer);
    ++s.per_address[named];
    peer = named;
    return true;
  };
  h.ended = [&s](const Address& from) { count_out(s, from); };
  // Boards put the terminal in pages of their own: any page may open it, unless origins lists
  // the ones that may (scheme and host in any case, as browsers send them in lower case).
  h.origin = [&s](const Address& peer, std::string_view origin) {
    if (s.config.origins.empty()) return true;
    for (const std::string& allowed : s.config.origins)
      if (same_origin(allowed, origin)) return true;
    say("closed " + address_text(peer) + ": a WebSocket from the page " +
        (origin.empty() ? std::string("of no origin") : std::string(origin)) +
        ", which origins does not list");
    return false;
  };
  h.caller_in = [&s](WebCaller* w) {
    if (s.ending) {
      s.web.module->close_caller(w);
      return;
    }
    auto c = std::make_unique<Connection>();
    c->web = w;
    c->kind = s.web.kind;
    c->peer = s.web.module->peer(w);
    c->stage = Stage::name;
    c->deadline = Clock::now() + kNameTime;
    say("caller from " + who(*c) + " on the web page's WebSocket");
    if (!anonymous_room(s, *c)) {
      drop(s, *c);
      return;
    }
    ask_name(s, *c, "");
    s.connections.push_back(std::move(c));
  };
  h.caller_bytes = [&s](WebCaller* w, std::string_view bytes) {
    if (Bridge* b = web_bridge(s.web, w)) {
      b->to_door.append(bytes);
      bridge_flush(s.web, *b);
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
    if (Bridge* b = web_bridge(s.web, w)) {
      b->web = nullptr;
      web_bridge_close(s.web, *b);
    }
    if (Connection* c = web_connection(s, w)) {
      if (c->stage != Stage::refusing)
        say("closed " + who(*c) + ": the caller left before playing");
      c->web = nullptr;
    }
  };
  // A visitor is told only that the table cannot be read: the reason names the server's own
  // path, and goes to the log.
  h.scores_json = [&s](std::string& json, std::string& why) {
    if (scores_json_run(s.binary, s.config.folder + "/" + kScoreFile, json, why)) return true;
    say("the web page is not given the table: " + why);
    why = "The table cannot be read.";
    return false;
  };
  return h;
}

// The web page's files: beside the binary in a build folder, in share/ of an installed one.
std::string web_files(const std::string& binary) {
  const std::string dir = binary.substr(0, binary.rfind('/'));
  const std::string beside = dir + "/share/zidivozo/web";
  struct stat st {};
  if (stat((beside + "/index.html").c_str(), &st) == 0) return beside;
  return dir + "/../share/zidivozo/web";
}

}  // namespace

bool web_callers_open(Server& s, const ListenerKind& kind, std::string& error) {
  s.web.module = web_gate_load(s.binary, error);
  if (!s.web.module) return false;
  s.web.kind = &kind;
  s.web.page = s.web.module->open(web_files(s.binary), web_hooks(s), error);
  return s.web.page != nullptr;
}

void web_callers_close(WebCallers& w) {
  if (w.page) w.module->close(w.page);
  w.page = nullptr;
}

void web_poll_fds(Server& s, std::vector<pollfd>& fds, std::vector<Bridge*>& polled) {
  if (!s.web.page) return;
  for (auto& b : s.web.bridges) {
    const short events =
        static_cast<short>((s.web.module->queued(b->web) < kWebQueueMost ? POLLIN : 0) |
                           (b->to_door.empty() ? 0 : POLLOUT));
    fds.push_back({b->door_fd, events, 0});
    polled.push_back(b.get());
  }
  s.web.module->poll_fds(s.web.page, fds);
}

void web_ready(Server& s, const pollfd* fds, const std::vector<Bridge*>& polled) {
  if (!s.web.page) return;
  for (size_t k = 0; k < polled.size(); ++k)
    if (const short r = fds[k].revents) bridge_ready(s.web, *polled[k], r);
  s.web.module->service(s.web.page);
  std::erase_if(s.web.bridges, [](const auto& b) { return b->door_fd < 0; });
}

int web_wait_ms(const WebCallers& w) {
  return w.page ? w.module->wait_ms(w.page) : -1;
}

}  // namespace server
