#include "server/proxy_header.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using server::ProxyScan;

const std::string kV2Signature("\r\n\r\n\0\r\nQUIT\n", 12);

std::string v2(uint8_t command, uint8_t family, const std::string& addresses) {
  return kV2Signature + std::string(1, static_cast<char>(0x20 | command)) +
         std::string(1, static_cast<char>(family)) +
         std::string(1, static_cast<char>(addresses.size() >> 8)) +
         std::string(1, static_cast<char>(addresses.size() & 0xff)) + addresses;
}

ProxyScan scan(const std::string& bytes, server::ProxyHeader& h) {
  return server::proxy_scan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), h);
}

TEST(ProxyHeader, GivesTheCallersAddressInBothVersions) {
  const std::string v4_addresses("\xcb\x00\x71\x07\x7f\x00\x00\x01\x9c\x40\x02\x01", 12);
  std::string v6_addresses(36, '\0');
  v6_addresses[0] = 0x20;
  v6_addresses[1] = 0x01;
  v6_addresses[2] = 0x0d;
  v6_addresses[3] = static_cast<char>(0xb8);
  v6_addresses[15] = 0x05;
  struct Case {
    const char* what;
    std::string header;
    const char* source;  // null: none given
  } cases[] = {
      {"v1 TCP4", "PROXY TCP4 203.0.113.7 127.0.0.1 40000 513\r\n", "203.0.113.7"},
      {"v1 TCP6", "PROXY TCP6 2001:db8::5 ::1 40000 513\r\n", "2001:db8::5"},
      {"v1 UNKNOWN", "PROXY UNKNOWN\r\n", nullptr},
      {"v2 TCP4", v2(1, 0x11, v4_addresses), "203.0.113.7"},
      {"v2 TCP6", v2(1, 0x21, v6_addresses), "2001:db8::5"},
      {"v2 LOCAL", v2(0, 0x00, ""), nullptr},
  };
  for (const Case& k : cases) {
    const std::string bytes = k.header + std::string("\0rlogin", 7);
    server::ProxyHeader h;
    ASSERT_EQ(scan(bytes, h), ProxyScan::complete) << k.what;
    EXPECT_EQ(h.used, k.header.size()) << k.what;
    EXPECT_EQ(h.has_address, k.source != nullptr) << k.what;
    if (k.source) {
      EXPECT_EQ(server::address_text(h.source), k.source) << k.what;
    }
    // Any shorter part of the header waits for more.
    for (size_t n = 1; n < k.header.size(); ++n)
      EXPECT_EQ(scan(k.header.substr(0, n), h), ProxyScan::incomplete) << k.what << " " << n;
  }
}

TEST(ProxyHeader, RefusesWhatIsNoHeader) {
  for (const std::string& bad : {
           std::string("\0\0Ada\0ansi\0", 11),                     // a plain handshake
           std::string("PROXY TCP4 203.0.113.7 127.0.0.1 1 2\n"),  // no CR
           std::string("PROXY TCP4 nowhere 127.0.0.1 1 2\r\n"),
           std::string("PROXY TCP4 203.0.113.7 127.0.0.1 1 70000\r\n"),
           std::string("PROXY UDP4 203.0.113.7 127.0.0.1 1 2\r\n"),
           "PROXY TCP4 " + std::string(120, '1'),                     // no line end within 107
           v2(1, 0x11, "short"), v2(2, 0x11, std::string(12, '\0')),  // no such command
       }) {
    server::ProxyHeader h;
    EXPECT_EQ(scan(bad, h), ProxyScan::malformed) << bad;
  }
}

}  // namespace
