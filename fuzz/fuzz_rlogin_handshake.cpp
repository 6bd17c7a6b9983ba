// Any bytes as what a board's client sends before the line is the caller's: the scan must stay
// within its 1 KiB, and whatever it admits must be a name the door can take as it stands (one
// line of printable code page 437 that ends in a board's tag and fits the door's name field).
//
// Input: one byte choosing the caller's address (a board's, or none), then the handshake bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/caller_name.h"
#include "server/rlogin_handshake.h"
#include "server/server_config.h"

namespace {

const server::ServerConfig& boards() {
  static server::ServerConfig config = [] {
    server::ServerConfig c;
    std::string error;
    if (!server::server_config_parse(R"(
[[board]]
tag = "AB"
name = "Alpha Board"
password = "s3cret"
from = ["203.0.113.7"]
[[board]]
tag = "LONGTAG8"
name = "Open Board"
from = ["198.51.100.0/24"]
utf8 = true
)",
                                     "fuzz.conf", c, error))
      std::abort();
    return c;
  }();
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* from[] = {"203.0.113.7", "198.51.100.9", "192.0.2.1", "::1"};
  server::Address peer{};
  server::address_parse(from[data[0] % 4], peer);
  server::RloginFields fields;
  size_t used = 0;
  if (server::rlogin_scan(data + 1, size - 1, fields, used) != server::HandshakeScan::complete)
    return 0;
  if (used > server::kHandshakeMax || used > size - 1) std::abort();
  const server::Admission a = server::rlogin_admit(fields, peer, boards());
  if (!a.admitted) return 0;
  if (a.name.size() > server::kDoorNameMax || a.name.back() != ']') std::abort();
  for (char c : a.name) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7f || b == 0xff) std::abort();
  }
  return 0;
}
