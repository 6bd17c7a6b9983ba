#include "server/listener_kind.h"

#include <array>

namespace server {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kHandshakeTime{5000};

// An rlogin client shows a line that starts with byte 1 as the server's refusal, and takes the
// zero byte as "the line is yours".
const std::array<ListenerKind, 3> kKinds = {{
    {"rlogin", "for rlogin", "on rlogin", &ServerSetUp::rlogin, "[::]:513", kHandshakeTime,
     Stage::handshake, false, false, "\1", std::string_view("\0", 1), CallerLine::rlogin, false},
    // A telnet caller without a board is asked a name, and has a minute to type it.
    {"telnet", "for telnet", "on telnet", &ServerSetUp::telnet, "", kNameTime, Stage::name, false,
     true, "", "", CallerLine::telnet, false},
    // A browser's terminal takes UTF-8; its WebSocket callers are asked a name as telnet's are.
    {"web", "the web page", "on the web page", &ServerSetUp::web, "", kHandshakeTime, Stage::name,
     true, true, "", "", CallerLine::raw, true},
}};

}  // namespace

std::span<const ListenerKind> listener_kinds() {
  return kKinds;
}

const ListenerKind* listener_kind_named(const std::string& name) {
  for (const ListenerKind& k : kKinds)
    if (name == k.name) return &k;
  return nullptr;
}

}  // namespace server
