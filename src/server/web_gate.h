// The server's web page: HTTP and WebSocket (RFC 6455) callers on connections the server has
// accepted, spoken by libwebsockets inside the server's own poll loop. The gate serves the page,
// its terminal's scripts, the score pages and /ws; a WebSocket caller is handed to the server,
// which asks the name, gives the node and carries the bytes both ways in binary frames.
//
// A build without libwebsockets has no web page: web_gate_built() says so, and opening one fails.
#pragma once
#include <poll.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/address_range.h"

namespace server {

struct WebGate;
struct WebCaller;  // one WebSocket caller, the gate's until web_caller_gone

struct WebHooks {
  // A connection of a listed proxy names its caller (X-Forwarded-For): the connection now counts
  // against that address. False: that address has its connections already, the connection ends.
  std::function<bool(const Address& from, const Address& to)> moved;
  // A connection the server handed over has ended (its address counts one less).
  std::function<void(const Address& from)> ended;
  std::function<void(WebCaller*)> caller_in;
  std::function<void(WebCaller*, std::string_view bytes)> caller_bytes;
  // Gone: the pointer is no longer valid after this call.
  std::function<void(WebCaller*)> caller_gone;
  // The table as `--scores json` prints it; false with the reason.
  std::function<bool(std::string& json, std::string& why)> scores_json;
};

bool web_gate_built();
// The gate over the page's files in `files`; nullptr with the reason.
// The proxies' list is the server's, read again on SIGHUP.
WebGate* web_gate_open(const std::string& files, const std::vector<AddressRange>* proxies,
                       WebHooks hooks, std::string& error);
void web_gate_close(WebGate* g);
// A connection accepted on the web listener, counted against `peer`; `read` is what was read
// from it already (after a PROXY header). The gate owns the descriptor from here on.
void web_gate_adopt(WebGate* g, int fd, const Address& peer, std::string_view read);
// The gate's descriptors for the server's poll, and the gate's turn after it.
void web_gate_poll_fds(WebGate* g, std::vector<pollfd>& fds);
void web_gate_service(WebGate* g);
// How long the poll may sleep for the gate's sake (-1: as long as it likes).
int web_gate_wait_ms(WebGate* g);
// The number of connections the gate holds.
size_t web_gate_connections(const WebGate* g);

// Bytes to a caller, in binary frames; queued while the caller's connection takes them slowly.
void web_send(WebCaller* c, std::string_view bytes);
// What waits to be sent to the caller.
size_t web_queued(const WebCaller* c);
// Sends what is queued, then closes the connection.
void web_close(WebCaller* c);
const Address& web_peer(const WebCaller* c);

}  // namespace server
