#include "server/forwarded_for.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only the last entry is the proxy's own word: entries before it come from the caller.
TEST(ForwardedFor, BelievesTheLastEntryAlone) {
  struct Case {
    const char* header;
    const char* address;  // nullptr: no address
  } cases[] = {
      {"203.0.113.7", "203.0.113.7"},
      {"10.9.9.9, 203.0.113.7", "203.0.113.7"},
      {"203.0.113.7,10.9.9.9", "10.9.9.9"},
      {"198.51.100.1, 10.9.9.9, 203.0.113.7", "203.0.113.7"},
      {"  2001:db8::1\t", "2001:db8::1"},
      {"[2001:db8::1]:443", "2001:db8::1"},
      {"203.0.113.7, unknown", nullptr},
      {"203.0.113.7:8080", nullptr},
      {"[2001:db8::1", nullptr},
      {"", nullptr},
      {"1.2.3.4,", nullptr},
  };
  for (const Case& c : cases) {
    server::Address a{};
    const bool found = server::forwarded_for(c.header, a);
    EXPECT_EQ(found, c.address != nullptr) << c.header;
    if (found && c.address) {
      EXPECT_EQ(server::address_text(a), c.address) << c.header;
    }
  }
}

}  // namespace
