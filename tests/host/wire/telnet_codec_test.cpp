#include "host/wire/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byte_splits.h"

namespace {

using host::TelnetDecoder;

std::string b(std::initializer_list<int> bytes) {
  std::string s;
  for (int x : bytes) s.push_back(static_cast<char>(x));
  return s;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, BRK = 243,
              SE = 240;
constexpr int BINARY = 0, ECHO_ = 1, SGA = 3, STATUS = 5, TTYPE = 24, NAWS = 31, TSPEED = 32,
              LFLOW = 33, LINEMODE = 34, NEW_ENVIRON = 39;

struct Result {
  std::string data, replies;
  unsigned breaks = 0;
  bool operator==(const Result&) const = default;
};

// A decoder that has made the door's opening requests, fed the input in the given pieces.
Result decode(const std::vector<std::string>& pieces) {
  TelnetDecoder d;
  std::string opening;
  host::telnet_start(d, opening);
  Result r;
  for (const std::string& p : pieces) {
    host::telnet_decode(d, reinterpret_cast<const uint8_t*>(p.data()), p.size(), r.data, r.replies);
  }
  r.breaks = d.breaks;
  return r;
}

struct Case {
  const char* name;
  std::string in;
  std::string data;
  std::string replies;
  unsigned breaks = 0;
};

const std::vector<Case> kCases = {
    {"plain bytes pass", "abc\x1b[A\x7f\x80\xfe", "abc\x1b[A\x7f\x80\xfe", ""},
    {"IAC IAC is one 255", b({'a', IAC, IAC, 'b'}), b({'a', IAC, 'b'}), ""},
    {"CR NUL is one CR", b({13, 0, 'x'}), "\rx", ""},
    {"CR LF is one CR", "\r\nx", "\rx", ""},
    {"CR CR LF is two", "\r\r\n", "\r\r", ""},
    {"CR then a letter", "\ra", "\ra", ""},
    {"LF alone stays", "\na", "\na", ""},
    {"a CR last", "ok\r", "ok\r", ""},
    {"CR IAC IAC", b({13, IAC, IAC}), b({13, IAC}), ""},
    // The answers to the door's own requests need none back.
    {"answers to the opening",
     b({IAC, DO, ECHO_, IAC, DO, SGA, IAC, DO, BINARY, IAC, WILL, BINARY, 'k'}), "k", ""},
    // A plain telnet client's opening: everything but suppress go-ahead is refused.
    {"a client's opening",
     b({IAC, DO,   SGA,   IAC, WILL, TTYPE,    IAC, WILL, NAWS,        IAC, WILL, TSPEED,
        IAC, WILL, LFLOW, IAC, WILL, LINEMODE, IAC, WILL, NEW_ENVIRON, IAC, DO,   STATUS}),
     "", b({IAC,   DONT, TTYPE, IAC,      DONT, NAWS, IAC,         DONT, TSPEED, IAC,   DONT,
            LFLOW, IAC,  DONT,  LINEMODE, IAC,  DONT, NEW_ENVIRON, IAC,  WONT,   STATUS})},
    {"the caller's go-ahead suppression is taken once", b({IAC, WILL, SGA, IAC, WILL, SGA}), "",
     b({IAC, DO, SGA})},
    {"the caller's echo is refused", b({IAC, WILL, ECHO_}), "", b({IAC, DONT, ECHO_})},
    {"refusals of what is off need no answer", b({IAC, DONT, TTYPE, IAC, WONT, NAWS}), "", ""},
    {"binary refused by the caller", b({IAC, WONT, BINARY, IAC, DONT, BINARY, 'z'}), "z", ""},
    {"echo off and on again",
     b({IAC, DO, ECHO_, IAC, DONT, ECHO_, IAC, DONT, ECHO_, IAC, DO, ECHO_}), "",
     b({IAC, WONT, ECHO_, IAC, WILL, ECHO_})},
    {"a subnegotiation is skipped", b({'a', IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE, 'b'}), "ab", ""},
    {"IAC IAC inside a subnegotiation", b({IAC, SB, TTYPE, 0, IAC, IAC, 'v', 't', IAC, SE, 'y'}),
     "y", ""},
    {"a stray command inside a subnegotiation", b({IAC, SB, TTYPE, IAC, 241, 'q', IAC, SE, 'y'}),
     "y", ""},
    {"other commands are skipped", b({IAC, 241, 'a', IAC, 249, 'b', IAC, 246, 'c', IAC, SE}), "abc",
     ""},
    {"a BREAK is counted", b({'a', IAC, BRK, 'b', IAC, BRK}), "ab", "", 2},
};

TEST(TelnetDecoder, WholeAndSplitAtEveryByte) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Result want{c.data, c.replies, c.breaks};
    for (const auto& pieces : testing_pc::byte_splits(c.in)) EXPECT_EQ(decode(pieces), want);
  }
}

TEST(TelnetDecoder, TheOpeningAsksForCharacterMode) {
  TelnetDecoder d;
  std::string opening;
  host::telnet_start(d, opening);
  EXPECT_EQ(opening, b({IAC, WILL, ECHO_, IAC, WILL, SGA, IAC, WILL, BINARY, IAC, DO, BINARY}));
}

TEST(TelnetDecoder, EncodingDoublesIac) {
  std::string in = b({'a', IAC, 13, 0, IAC});
  std::string out;
  host::telnet_encode(reinterpret_cast<const uint8_t*>(in.data()), in.size(), out);
  EXPECT_EQ(out, b({'a', IAC, IAC, 13, 0, IAC, IAC}));
}

}  // namespace
