// The web page as the server holds it: the web module's function table, the page it serves, and
// each web caller's bridge between the door's socket pair and the browser; what the rest of the
// server does with a web caller (a line said, a hang-up, the door's line) goes through here.
// The page's hooks, its poll and its callers' bytes are web_callers.h's.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/listener_kind.h"
#include "server/web_gate.h"

namespace server {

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

// The page's connections that have no node yet: its requests and callers in flight.
int web_in_flight(const WebCallers& w);
// A connection accepted for the page goes to it, with what was read from it already (tcp: who
// connected; peer: whom it counts against); the page owns the descriptor from here on.
void web_adopt(const WebCallers& w, int fd, const Address& tcp, const Address& peer,
               std::string_view read);
// Text to a caller who has no node yet; the caller hung up, once what was sent has gone.
void web_say(const WebCallers& w, WebCaller* caller, std::string_view text);
void web_hang_up(const WebCallers& w, WebCaller* caller);
// The caller's bridge, or nullptr.
Bridge* web_bridge(WebCallers& w, const WebCaller* caller);
// The bridge let go: the browser's connection closed once its bytes have gone, the door's end
// closed (the loop forgets the bridge).
void web_bridge_close(WebCallers& w, Bridge& b);
// A web caller's line for its door: the door's end of a socket pair whose other end a new bridge
// keeps; -1 with the reason. Once the door has started on it (or could not), the line is let go
// here, and the caller is the bridge's (caller is then null) or the bridge is let go.
int web_door_line(WebCallers& w, WebCaller* caller, std::string& error);
void web_door_started(WebCallers& w, WebCaller*& caller, int line, bool started);

}  // namespace server
