// PROXY headers of both versions, live: from a listed proxy they name the caller (or, LOCAL and
// UNKNOWN, leave the proxy's own address), a header that lies about its length is refused, and
// from an unlisted address a header is no rlogin handshake at all.
#include <gtest/gtest.h>

#include <string>

#include "caller.h"
#include "door_server.h"

namespace {

using e2e::Caller;
using e2e::DoorServer;

const std::string kV2Signature("\r\n\r\n\0\r\nQUIT\n", 12);

// A version 2 header: PROXY over TCP from 203.0.113.7:40000 to 127.0.0.1:513, whose length field
// says `length` (12 is the truth for an IPv4 pair).
std::string v2_tcp4(int length) {
  std::string h = kV2Signature + std::string("\x21\x11", 2);
  h += static_cast<char>(length >> 8);
  h += static_cast<char>(length & 0xff);
  h += std::string("\xcb\x00\x71\x07\x7f\x00\x00\x01\x9c\x40\x02\x01", 12);
  return h;
}

TEST(ServerProxy, HeadersOfBothVersionsAreBelievedFromAListedProxyAlone) {
  struct Case {
    const char* what;
    const char* proxies;
    std::string preamble;
    const char* said;  // in the log: the node's line, or why the connection was closed
  } cases[] = {
      {"version 1", "127.0.0.1", "PROXY TCP4 203.0.113.7 127.0.0.1 40000 513\r\n",
       "node 1 given to Ada [CD] from 203.0.113.7,"},
      {"version 2", "127.0.0.1", v2_tcp4(12), "node 1 given to Ada [CD] from 203.0.113.7,"},
      {"version 2, LOCAL", "127.0.0.1", kV2Signature + std::string("\x20\x00\x00\x00", 4),
       "node 1 given to Ada [CD] from 127.0.0.1,"},
      {"version 1, UNKNOWN", "127.0.0.1", "PROXY UNKNOWN\r\n",
       "node 1 given to Ada [CD] from 127.0.0.1,"},
      {"version 2 saying it is shorter than its addresses", "127.0.0.1",
       kV2Signature + std::string("\x21\x21\x00\x0c", 4) + std::string(12, '\1'),
       "closed 127.0.0.1: a proxy's connection without a PROXY header"},
      {"version 2 saying it is longer than any", "127.0.0.1", v2_tcp4(4000),
       "closed 127.0.0.1: a proxy's connection without a PROXY header"},
      {"from an unlisted address", "192.0.2.1", "PROXY TCP4 203.0.113.7 127.0.0.1 40000 513\r\n",
       "closed 127.0.0.1: not an rlogin handshake within 1 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorServer s;
    e2e::server_configure(s, std::string("nodes = 1\nproxies = [\"") + c.proxies + "\"]", R"(
[[board]]
tag = "CD"
name = "Charlie Delta"
from = ["127.0.0.1", "203.0.113.7"]
)");
    ASSERT_TRUE(e2e::server_start(s));
    Caller caller;
    ASSERT_TRUE(e2e::rlogin_call(s, caller, c.preamble + e2e::rlogin_bytes("", "[CD]Ada", "ansi")));
    EXPECT_TRUE(e2e::server_log_wait(s, c.said, 5000)) << e2e::server_log(s);
  }
}

}  // namespace
