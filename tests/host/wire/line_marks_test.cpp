/*
 * Runs marked line input through host::line_marks_take, in pieces, and compares the data and break
 * count that come out: FF FF yields one FF, FF 00 00 a break.
 */
#include "host/wire/line_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_splits.h"

namespace {

struct Result {
  std::string data;
  unsigned breaks = 0;
  bool operator==(const Result&) const = default;
};

Result take(const std::vector<std::string>& pieces) {
  host::LineMarks m;
  Result r;
  // One LineMarks serves all the pieces, so a mark begun in one call can end in the next.
  for (const std::string& p : pieces)
    host::line_marks_take(m, reinterpret_cast<const uint8_t*>(p.data()), p.size(), r.data,
                          r.breaks);
  return r;
}

TEST(LineMarks, WholeAndSplitAtEveryByte) {
  struct Case {
    const char* name;
    // Inputs with zero bytes give their length, or the string would stop at the first zero.
    // Literals are split after \xff because a following b would be read as another hex digit.
    std::string in;
    Result want;
  } cases[] = {
      {"plain bytes pass", std::string("ab\0c\x7f", 5), {std::string("ab\0c\x7f", 5), 0}},
      {"a doubled FF is one",
       "a\xff\xff"
       "b",
       {"a\xff"
        "b",
        0}},
      {"a break",
       std::string("a\xff\0\0"
                   "b",
                   5),
       {"ab", 1}},
      {"two breaks", std::string("\xff\0\0\xff\0\0", 6), {"", 2}},
      {"a byte with a framing error is taken", std::string("\xff\0Z", 3), {"Z", 0}},
      {"an FF before another byte is data",
       "\xff"
       "q",
       {"\xff"
        "q",
        0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& pieces : testing_pc::byte_splits(c.in)) EXPECT_EQ(take(pieces), c.want);
  }
}

}  // namespace
