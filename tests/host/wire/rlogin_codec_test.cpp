/*
 * Checks that the rlogin decoder takes window-size messages out of the caller's bytes and passes
 * the rest on unchanged. A table pairs raw input with the data expected, and the test feeds each
 * input in pieces through a fresh decoder. The result must not depend on where the input was cut.
 */
#include "host/wire/rlogin_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_splits.h"

namespace {

std::string b(std::initializer_list<int> bytes) {
  std::string s;
  for (int x : bytes) s.push_back(static_cast<char>(x));
  return s;
}

// The client's window-size message: its marker, then rows, columns, x and y pixels.
std::string window(int rows, int cols, int x = 0, int y = 0) {
  // Each value goes high byte first: window(24, 80) is the four marker bytes, then 0 24 0 80 and
  // four zeros, 12 bytes in all.
  return b({0xFF, 0xFF, 's', 's', rows >> 8, rows & 0xFF, cols >> 8, cols & 0xFF, x >> 8, x & 0xFF,
            y >> 8, y & 0xFF});
}

std::string decode(const std::vector<std::string>& pieces) {
  // One decoder takes all the pieces, since a marker begun in one may end in the next; bytes it
  // still holds after the last piece are missing from the result.
  host::RloginDecoder d;
  std::string data;
  for (const std::string& p : pieces)
    host::rlogin_decode(d, reinterpret_cast<const uint8_t*>(p.data()), p.size(), data);
  return data;
}

struct Case {
  const char* name;
  std::string in;
  std::string data;
};

const std::vector<Case> kCases = {
    {"plain bytes pass", b({'a', 0, 's', 0x1b, 0x7f, 0xFE, '\r'}),
     b({'a', 0, 's', 0x1b, 0x7f, 0xFE, '\r'})},
    {"a window size between keys", "a" + window(24, 80) + "b", "ab"},
    {"a size of FF bytes and ss", window(0xFFFF, 0xFFFF, 0x7373, 0x7373) + "k", "k"},
    {"two sizes in a row", window(25, 80) + window(50, 132, 1024, 768), ""},
    {"an FF and a key", b({0xFF, 'a'}), b({0xFF, 'a'})},
    {"two FF and a key", b({0xFF, 0xFF, 'a'}), b({0xFF, 0xFF, 'a'})},
    {"two FF, one s and a key", b({0xFF, 0xFF, 's', 'a'}), b({0xFF, 0xFF, 's', 'a'})},
    {"an FF before the message", b({0xFF}) + window(24, 80) + "z", b({0xFF, 'z'})},
    {"a marker cut short before the message", b({0xFF, 0xFF, 's'}) + window(24, 80),
     b({0xFF, 0xFF, 's'})},
    // Until the next byte comes, an FF may begin the message.
    {"an FF last is held", b({'x', 0xFF}), "x"},
};

TEST(RloginDecoder, WholeAndSplitAtEveryByte) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const auto& pieces : testing_pc::byte_splits(c.in)) EXPECT_EQ(decode(pieces), c.data);
  }
}

}  // namespace
