#include "host/report/log_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A caller's bytes in the log are text that shows them and runs nothing: UTF-8 characters stay,
// controls (C0, DEL, C1, raw or encoded) and stray bytes are shown by their value.
TEST(LogText, ShowsEveryControlAndStrayByteByItsValue) {
  struct Case {
    std::string raw, shown;
  } cases[] = {
      {"Ada Lovelace [AB]", "Ada Lovelace [AB]"},
      {"Ren\xc3\xa9"
       "e \xe2\x95\x91",
       "Ren\xc3\xa9"
       "e \xe2\x95\x91"},
      {"xtrn=\x9b[2J", "xtrn=<9B>[2J"},  // 8-bit CSI, as a byte
      {"x\xc2\x9b"
       "31m",
       "x<9B>31m"},  // and as a character
      {"\x1b]0;owned\x07", "<1B>]0;owned<07>"},
      {"del\x7f", "del<7F>"},
      {"cut \xc3", "cut <C3>"},          // a character cut short
      {"\xe0\x80\xaf", "<E0><80><AF>"},  // an overlong one
      {"two\r\nlines", "two\r\nlines"},  // the log's own to make blanks of
  };
  for (const Case& c : cases) EXPECT_EQ(host::log_text(c.raw), c.shown) << c.raw;
}

TEST(LogText, ADropFilesNameIsUtf8OrCodePage437) {
  EXPECT_EQ(host::log_name("Ren\x82"
                           "e"),
            "Ren\xc3\xa9"
            "e");
  EXPECT_EQ(host::log_name("Ren\xc3\xa9"
                           "e"),
            "Ren\xc3\xa9"
            "e");
  EXPECT_EQ(host::log_name("Ada"), "Ada");
}

}  // namespace
