// The kinds of listener the server has, each one record of everything that differs between them:
// the rest of the server asks the record and never which kind it holds.
#pragma once
#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "server/server_set_up.h"

namespace server {

// How long a caller has to answer the name question, the telnet and the web caller alike: a
// person types it.
constexpr std::chrono::milliseconds kNameTime{60000};

// What the caller's line speaks around the caller's bytes, for the door's wire to take off: a
// web caller's comes through its bridge as plain bytes.
enum class CallerLine { raw, telnet, rlogin };

// Where a connection stands until its caller is in.
enum class Stage { proxy, handshake, name, refusing };

struct ListenerKind {
  const char* name;       // the configuration's key and the service manager's socket name
  const char* listening;  // the start's line: "listening for rlogin on ADDRESS"
  const char* on;         // a connection's line: "connection from ADDRESS on rlogin"
  ListenAddress ServerSetUp::*address;       // where the configuration has its address
  const char* default_address;               // listened on when the configuration names none, or ""
  std::chrono::milliseconds handshake_time;  // to say who the caller is
  Stage first_stage;  // once the connection's address is known (and, on the web, its WebSocket)
  bool web_gate;      // the web page's gate takes the connection once its address is known
  bool anonymous;     // its callers come without a board, held to the anonymous limits
  std::string_view refusal_prefix;  // before a line that refuses a caller
  std::string_view caller_in;       // sent when the caller has a node, before the door's first byte
  CallerLine line;                  // what the door's wire takes off the caller's line
  bool utf8_always;  // the caller's terminal takes UTF-8 whatever the board or telnet_utf8 say
};

// Every kind, in the order the service manager passes unnamed sockets.
std::span<const ListenerKind> listener_kinds();
// The kind of that name, or nullptr.
const ListenerKind* listener_kind_named(const std::string& name);

}  // namespace server
