// The server's web page: HTTP and WebSocket (RFC 6455) callers on connections the server has
// accepted, spoken by libwebsockets inside the server's own poll loop. The gate serves the page,
// its terminal's scripts, the score pages and /ws; a WebSocket caller is handed to the server,
// which asks the name, gives the node and carries the bytes both ways in binary frames.
//
// The gate is a module of its own (zidivozo-web.so), loaded only by a server that has a web
// page, so that the door itself needs no library of it; a build without libwebsockets has no
// module, and a server asked for a web page says so.
#pragma once
#include <poll.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/address_range.h"

namespace server {

struct WebGate;
struct WebCaller;  // one WebSocket caller, the gate's until caller_gone

struct WebHooks {
  // A request came on a connection: the server may believe the proxy's X-Forwarded-For (the
  // header as sent, empty when none) and count the connection against the caller it names
  // (`peer`, changed). False: the connection ends.
  std::function<bool(const Address& tcp, Address& peer, std::string_view forwarded)> request;
  // A connection the server handed over has ended (its address counts one less).
  std::function<void(const Address& peer)> ended;
  // A WebSocket is asked for by a page of this origin (the header as sent, empty when none):
  // false, it is refused.
  std::function<bool(const Address& peer, std::string_view origin)> origin;
  std::function<void(WebCaller*)> caller_in;
  std::function<void(WebCaller*, std::string_view bytes)> caller_bytes;
  // Gone: the pointer is no longer valid after this call.
  std::function<void(WebCaller*)> caller_gone;
  // The table as `--scores json` prints it; false with what a visitor is told instead.
  std::function<bool(std::string& json, std::string& why)> scores_json;
};

struct WebGateApi {
  // The gate over the page's files in `files`; nullptr with the reason.
  WebGate* (*open)(const std::string& files, WebHooks hooks, std::string& error);
  void (*close)(WebGate* g);
  // A connection accepted on the web listener from `tcp`, counted against `peer` (the address
  // a PROXY header gave, else tcp); `read` is what was read from it already. The gate owns the
  // descriptor from here on.
  void (*adopt)(WebGate* g, int fd, const Address& tcp, const Address& peer, std::string_view read);
  // The gate's descriptors for the server's poll, and the gate's turn after it.
  void (*poll_fds)(WebGate* g, std::vector<pollfd>& fds);
  void (*service)(WebGate* g);
  // How long the poll may sleep for the gate's sake (-1: as long as it likes).
  int (*wait_ms)(WebGate* g);
  size_t (*connections)(const WebGate* g);

  // Bytes to a caller, in binary frames; queued while the caller's connection takes them slowly.
  void (*send)(WebCaller* c, std::string_view bytes);
  size_t (*queued)(const WebCaller* c);
  // Holds the caller's bytes back (true) while the server cannot take more, and lets them come
  // again (false): the connection is not read meanwhile, as a full socket holds a sender.
  void (*hold)(WebCaller* c, bool held);
  // Sends what is queued, then closes the connection.
  void (*close_caller)(WebCaller* c);
  const Address& (*peer)(const WebCaller* c);
};

// The module's one entry point.
extern "C" const WebGateApi* zidivozo_web_gate_api();
using WebGateApiEntry = const WebGateApi* (*)();

// The gate of the module beside the binary (a build folder) or in the installed library folder;
// nullptr with the reason.
const WebGateApi* web_gate_load(const std::string& binary, std::string& error);

}  // namespace server
