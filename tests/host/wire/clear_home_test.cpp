// The clear screen of a modern terminal behind a ,utf8 wire also puts the cursor home, also when
// the sequence comes in pieces.
#include "host/wire/clear_home.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string filtered(const std::string& in, size_t split) {
  host::ClearHome c;
  std::string out;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(in.data());
  host::clear_home(c, bytes, split, out);
  host::clear_home(c, bytes + split, in.size() - split, out);
  return out;
}

TEST(ClearHome, EachClearScreenIsFollowedByTheCursorHome) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\x1b[2J", "\x1b[2J\x1b[H"},
      {"ab\x1b[2Jcd\x1b[2J", "ab\x1b[2J\x1b[Hcd\x1b[2J\x1b[H"},
      {"\x1b[\x1b[2J", "\x1b[\x1b[2J\x1b[H"},  // a sequence cut short, then a clear
      {"\x1b[K\x1b[0J\x1b[22J\x1b[2K", "\x1b[K\x1b[0J\x1b[22J\x1b[2K"},  // no clear screen
      {"\x1b[1;32m\xb0\xdb", "\x1b[1;32m\xb0\xdb"},
  };
  for (const Case& c : cases) {
    for (size_t split = 0; split <= c.in.size(); ++split)
      EXPECT_EQ(filtered(c.in, split), c.out) << "split at " << split;
  }
}

}  // namespace
