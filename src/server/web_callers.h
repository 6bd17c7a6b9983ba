// The web page's callers in the server: the web module loaded and its page opened, the page's
// hooks (a request credited to the caller a listed proxy names, a WebSocket caller asked its
// name, gone), and each web caller's bridge between the door's socket pair and the browser.
#pragma once
#include <poll.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/listener_kind.h"
#include "server/web_gate.h"

namespace server {

struct Server;
struct Connection;

// A web caller's node: the door's end of a socket pair on one side, the browser on the other.
struct Bridge {
  int door_fd = -1;
  WebCaller* web = nullptr;
  std::string to_door;  // the browser's keys the door has not taken yet
  bool held = false;    // the browser's bytes held back until the door takes these
};

struct WebCallers {
  const WebGateApi* module = nullptr;  // the web module's functions; null: the server has no page
  WebGate* page = nullptr;             // the page the module serves
  const ListenerKind* kind = nullptr;  // the listener's kind its callers came on
  std::vector<std::unique_ptr<Bridge>> bridges;
};

// The module loaded and the page opened over the page's files, for callers of that kind; false
// with the reason.
bool web_callers_open(Server& s, const ListenerKind& kind, std::string& error);
void web_callers_close(WebCallers& w);
// The page's connections that have no node yet: its requests and callers in flight.
int web_in_flight(const WebCallers& w);
// A connection accepted for the page goes to it, with whatever was read from it already.
void web_adopt(Server& s, Connection& c);
// Text to a caller who has no node yet; the caller hung up, once what was sent has gone.
void web_say(const WebCallers& w, WebCaller* caller, std::string_view text);
void web_hang_up(const WebCallers& w, WebCaller* caller);
// A web caller's line for its door: the door's end of a socket pair whose other end a bridge
// keeps from when the door has started; -1 with the reason.
int web_door_line(Server& s, Connection& c, std::string& error);
void web_door_started(Server& s, Connection& c, int line, bool started);

// The page's and the bridges' descriptors for the poll, and their turn after it.
void web_poll_fds(Server& s, std::vector<pollfd>& fds, std::vector<Bridge*>& polled);
void web_ready(Server& s, const pollfd* fds, const std::vector<Bridge*>& polled);
// How long the poll may sleep for the page's sake (-1: as long as it likes).
int web_wait_ms(const WebCallers& w);

}  // namespace server
