#include "text/utf8_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_splits.h"

namespace {

std::string decode(const std::vector<std::string>& pieces) {
  text::Utf8Decoder d;
  std::string out;
  for (const std::string& p : pieces) {
    text::utf8_decode(d, reinterpret_cast<const uint8_t*>(p.data()), p.size(), out);
  }
  return out;
}

std::string encode(const std::string& in) {
  std::string out;
  text::utf8_encode(reinterpret_cast<const uint8_t*>(in.data()), in.size(), out);
  return out;
}

struct Case {
  const char* name;
  std::string in, out;
};

const std::vector<Case> kCases = {
    {"ASCII and escape sequences pass", "a\x1b[1;31mZ\r\x03\x7f", "a\x1b[1;31mZ\r\x03\x7f"},
    {"two bytes: e acute", "\xc3\xa9", "\x82"},
    {"two bytes: sharp s", "\xc3\x9f", "\xe1"},
    {"two bytes: no-break space", "\xc2\xa0", "\xff"},
    {"three bytes: light shade", "\xe2\x96\x91", "\xb0"},
    {"three bytes: full block", "\xe2\x96\x88", "\xdb"},
    {"no glyph in code page 437",
     "a\xe2\x82\xac"
     "b",
     "ab"},
    {"a glyph of the control range stays out", "\xe2\x98\xba", ""},
    {"a character above the BMP", "\xf0\x9f\x98\x80!", "!"},
    {"overlong two bytes",
     "\xc0\xaf"
     "x",
     "x"},
    {"overlong three bytes",
     "\xe0\x80\xaf"
     "x",
     "x"},
    {"an overlong e acute",
     "\xe0\x83\xa9"
     "x",
     "x"},
    {"a four-byte overlong e acute",
     "\xf0\x80\x83\xa9"
     "x",
     "x"},
    {"a surrogate",
     "\xed\xa0\x80"
     "x",
     "x"},
    {"above 10FFFFh",
     "\xf4\x90\x80\x80"
     "x",
     "x"},
    {"bytes never in UTF-8",
     "\xfe\xff\xf5"
     "x",
     "x"},
    {"a stray continuation byte", "\x80\xbfq", "q"},
    {"cut short by a letter",
     "\xc3"
     "a",
     "a"},
    {"cut short by a new character", "\xe2\x96\xc3\xa9", "\x82"},
    {"cut short by an escape", "\xe2\x1b[A", "\x1b[A"},
    {"Latin-1 bytes by mistake", "caf\xe9!", "caf!"},
};

TEST(Utf8Decoder, WholeAndSplitAtEveryByte) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const auto& pieces : testing_pc::byte_splits(c.in)) EXPECT_EQ(decode(pieces), c.out);
  }
}

TEST(Utf8Decoder, EncodingKeepsTheLowHalfAndSpellsTheGlyphs) {
  EXPECT_EQ(encode("\x1b[2J\x01\r\n~"), "\x1b[2J\x01\r\n~");
  EXPECT_EQ(encode("\x82\xb0\xdb\xff"), "\xc3\xa9\xe2\x96\x91\xe2\x96\x88\xc2\xa0");
}

TEST(Utf8Decoder, EveryUpperByteComesBackAsItWent) {
  for (int ch = 0x80; ch <= 0xFF; ++ch) {
    std::string one(1, static_cast<char>(ch));
    std::string spelled = encode(one);
    EXPECT_LE(spelled.size(), text::kUtf8MaxPerByte);
    EXPECT_EQ(decode({spelled}), one) << ch;
  }
}

}  // namespace
