#include "server/rlogin_handshake.h"

#include <gtest/gtest.h>

#include "server/caller_name.h"

namespace {

using server::HandshakeScan;

server::ServerConfig boards() {
  server::ServerConfig c;
  std::string error;
  EXPECT_TRUE(server::server_config_parse(R"(
[[board]]
tag = "AB"
name = "Alpha Board"
password = "s3cret"
from = ["203.0.113.7", "2001:db8::/32"]
[[board]]
tag = "CD"
name = "Charlie Delta"
from = ["198.51.100.0/24"]
[[board]]
tag = "U8"
name = "Unicode Board"
from = ["192.0.2.1"]
utf8 = true
[[board]]
tag = "EF"
name = "Echo Fox"
password = "pa:ss"
from = ["192.0.2.5"]
)",
                                          "s.conf", c, error))
      << error;
  return c;
}

server::Address at(const char* text) {
  server::Address a{};
  EXPECT_TRUE(server::address_parse(text, a)) << text;
  return a;
}

// The handshake as bytes: the four strings, each with its NUL.
std::string handshake(const std::string& client, const std::string& server_user,
                      const std::string& terminal) {
  return std::string(1, '\0') + client + '\0' + server_user + '\0' + terminal + '\0';
}

server::Admission admit(const std::string& bytes, const char* from) {
  server::RloginFields f;
  size_t used = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(server::rlogin_scan(p, bytes.size(), f, used), HandshakeScan::complete);
  EXPECT_EQ(used, bytes.size());
  return server::rlogin_admit(f, at(from), boards());
}

// The board's password shows in nothing the caller hears, the log says or the door records.
void expect_no_password(const server::Admission& a, const char* form) {
  for (const char* secret : {"s3cret", "pa:ss"})
    EXPECT_EQ((a.name + a.refusal + a.why).find(secret), std::string::npos) << form;
}

// The forms real clients send, each admitted as the right player of the right board.
TEST(RloginHandshake, EveryClientFormAdmitsItsCaller) {
  struct Case {
    const char* form;
    std::string bytes;
    const char* from;
    const char* name;
  } cases[] = {
      {"password, alias, xtrn=CODE", handshake("s3cret", "Ada", "xtrn=zidivozo"), "203.0.113.7",
       "Ada [AB]"},
      {"the code in any case", handshake("s3cret", "Ada", "XTRN=Zidivozo"), "203.0.113.7",
       "Ada [AB]"},
      {"[TAG]name, a password", handshake("s3cret", "[AB]Ada", "ansi"), "2001:db8::5", "Ada [AB]"},
      {"[TAG]name twice, no password set", handshake("[CD]Ada", "[CD]Ada", "xtrn=zidivozo"),
       "198.51.100.9", "Ada [CD]"},
      {"the client user empty", handshake("", "[CD]Bob", "xtrn=zidivozo"), "198.51.100.9",
       "Bob [CD]"},
      {"the name first, the password second", handshake("[AB]Ada", "s3cret", "ansi"), "203.0.113.7",
       "Ada [AB]"},
      {"Debian's rlogin: the local login", handshake("root", "[CD]Ada", "xterm/38400"),
       "198.51.100.9", "Ada [CD]"},
      {"by address, no password set", handshake("whatever", "Cy", "ansi-bbs/9600"), "198.51.100.1",
       "Cy [CD]"},
      {"an IPv4 caller on a dual-stack listener", handshake("x", "[CD]Di", "ansi"),
       "::ffff:198.51.100.2", "Di [CD]"},
      {"a tag in any case", handshake("", "[cd]Eve", "ansi"), "198.51.100.9", "Eve [CD]"},
      {"a UTF-8 board's name", handshake("", "[U8]J\xc3\xbcrgen", "ansi"), "192.0.2.1",
       "J\x81rgen [U8]"},
      {"a long name cut to fit its tag", handshake("", "[CD]Maximiliane Wunderlich-Ost", "ansi"),
       "198.51.100.9", "Maximiliane Wunderli [CD]"},
      // The password in the brackets, where a client cannot set the other field.
      {"Debian's rlogin: the local login, the password in the brackets",
       handshake("root", "[AB:s3cret]Ada", "xterm/38400"), "203.0.113.7", "Ada [AB]"},
      {"no local user: the user field twice",
       handshake("[AB:s3cret]Ada", "[AB:s3cret]Ada", "xterm"), "203.0.113.7", "Ada [AB]"},
      {"no local user: the client user empty", handshake("", "[AB:s3cret]Ada", "xterm"),
       "203.0.113.7", "Ada [AB]"},
      {"the alias as the client user", handshake("Ada", "[AB:s3cret]Ada", "ansi"), "203.0.113.7",
       "Ada [AB]"},
      {"the password in the brackets of the client user", handshake("[AB:s3cret]Ada", "", "ansi"),
       "203.0.113.7", "Ada [AB]"},
      {"the brackets' password in any tag case", handshake("bbs", "[ab:s3cret]Ada", "ansi"),
       "203.0.113.7", "Ada [AB]"},
      {"a password with a colon", handshake("bbs", "[EF:pa:ss]Ada", "ansi"), "192.0.2.5",
       "Ada [EF]"},
      {"a name with a colon and a bracket", handshake("root", "[AB:s3cret]Ada: the ]one", "ansi"),
       "203.0.113.7", "Ada: the ]one [AB]"},
      {"a name with a bracket, no password", handshake("", "[CD]]Bo[", "ansi"), "198.51.100.9",
       "]Bo[ [CD]"},
      {"an empty password for a board without one", handshake("root", "[CD:]Ada", "ansi"),
       "198.51.100.9", "Ada [CD]"},
      // With one user field empty, the other is the name.
      {"the name as the client user, the server user empty",
       handshake("Ada", "", "ansi-bbs/115200"), "198.51.100.9", "Ada [CD]"},
  };
  for (const Case& k : cases) {
    const server::Admission a = admit(k.bytes, k.from);
    EXPECT_TRUE(a.admitted) << k.form << ": " << a.why;
    EXPECT_EQ(a.name, k.name) << k.form;
    EXPECT_LE(a.name.size(), server::kDoorNameMax) << k.form;
    expect_no_password(a, k.form);
  }
}

// A refused caller hears one line that never says which part was wrong.
TEST(RloginHandshake, RefusesOtherBoardsWrongPasswordsAndAddresses) {
  struct Case {
    const char* form;
    std::string bytes;
    const char* from;
    const char* line;
  } cases[] = {
      {"an unlisted tag", handshake("", "[ZZ]Ada", "ansi"), "203.0.113.7",
       "[ZZ] is not a board of this server."},
      {"a wrong password", handshake("guess", "[AB]Ada", "ansi"), "203.0.113.7",
       "[AB] is not a board of this server."},
      {"a password's prefix", handshake("s3cre", "Ada", "ansi"), "203.0.113.7",
       "203.0.113.7 is not a board of this server."},
      {"the right tag from elsewhere", handshake("s3cret", "[AB]Ada", "ansi"), "192.0.2.99",
       "[AB] is not a board of this server."},
      {"no tag from an unlisted address", handshake("s3cret", "Ada", "ansi"), "192.0.2.99",
       "192.0.2.99 is not a board of this server."},
      {"another door's code", handshake("s3cret", "Ada", "xtrn=lord"), "203.0.113.7",
       "This server answers xtrn=zidivozo, not xtrn=lord."},
      {"another door's code with an escape in it", handshake("", "[CD]Ada", "xtrn=\x1b[2Jx"),
       "198.51.100.9", "This server answers xtrn=zidivozo, not xtrn=[2jx."},
      {"an empty name", handshake("", "[CD]", "ansi"), "198.51.100.9",
       "The board sent no caller's name."},
      {"a name of control bytes", handshake("", "[CD]\r\n\x1b", "ansi"), "198.51.100.9",
       "The board sent no caller's name."},
      // Without the password in the brackets the other field is still the password.
      {"Debian's rlogin: the local login as the password", handshake("root", "[AB]Ada", "xterm"),
       "203.0.113.7", "[AB] is not a board of this server."},
      {"the alias as the client user, no password", handshake("Ada", "[AB]Ada", "ansi"),
       "203.0.113.7", "[AB] is not a board of this server."},
      {"a wrong password in the brackets", handshake("root", "[AB:guess]Ada", "ansi"),
       "203.0.113.7", "[AB] is not a board of this server."},
      {"the brackets' password wins over the other field",
       handshake("s3cret", "[AB:guess]Ada", "ansi"), "203.0.113.7",
       "[AB] is not a board of this server."},
      {"an empty password in the brackets", handshake("s3cret", "[AB:]Ada", "ansi"), "203.0.113.7",
       "[AB] is not a board of this server."},
      {"a password's prefix in the brackets", handshake("", "[EF:pa]Ada", "ansi"), "192.0.2.5",
       "[EF] is not a board of this server."},
      {"an unlisted tag with a password", handshake("", "[ZZ:s3cret]Ada", "ansi"), "203.0.113.7",
       "[ZZ] is not a board of this server."},
      {"the right password from elsewhere", handshake("", "[AB:s3cret]Ada", "ansi"), "192.0.2.99",
       "[AB] is not a board of this server."},
      // A field that opens a bracket but is no [TAG]name may hold a password: never a name.
      {"the brackets never closed", handshake("root", "[AB:s3cret Ada", "ansi"), "198.51.100.9",
       "198.51.100.9 is not a board of this server."},
      {"an empty tag", handshake("root", "[:s3cret]Ada", "ansi"), "198.51.100.9",
       "198.51.100.9 is not a board of this server."},
      // With one user field empty, the other is the name and there is no password.
      {"the name as the client user to a board with a password", handshake("Ada", "", "ansi"),
       "203.0.113.7", "203.0.113.7 is not a board of this server."},
  };
  for (const Case& k : cases) {
    const server::Admission a = admit(k.bytes, k.from);
    EXPECT_FALSE(a.admitted) << k.form;
    EXPECT_EQ(a.refusal, k.line) << k.form;
    EXPECT_FALSE(a.why.empty()) << k.form;
    expect_no_password(a, k.form);
  }
}

TEST(RloginHandshake, ANameWithALineEndStaysOneLine) {
  const server::Admission a = admit(handshake("", "[CD]Ada\r\nSYSOP", "ansi"), "198.51.100.9");
  ASSERT_TRUE(a.admitted);
  EXPECT_EQ(a.name, "AdaSYSOP [CD]");
}

TEST(RloginHandshake, ScansOnlyWholeHandshakesWithinTheirBound) {
  const std::string whole = handshake("a", "b", "ansi") + "early keys";
  server::RloginFields f;
  size_t used = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(whole.data());
  for (size_t n = 0; n < 9; ++n)
    EXPECT_EQ(server::rlogin_scan(p, n, f, used), HandshakeScan::incomplete) << n;
  EXPECT_EQ(server::rlogin_scan(p, whole.size(), f, used), HandshakeScan::complete);
  EXPECT_EQ(used, 10u);
  EXPECT_EQ(f.terminal, "ansi");

  const std::string no_leading_nul = "a\0b\0c\0d\0";
  EXPECT_EQ(server::rlogin_scan(reinterpret_cast<const uint8_t*>(no_leading_nul.data()),
                                no_leading_nul.size(), f, used),
            HandshakeScan::malformed);
  const std::string huge = std::string(1, '\0') + std::string(2000, 'x');
  const auto* h = reinterpret_cast<const uint8_t*>(huge.data());
  EXPECT_EQ(server::rlogin_scan(h, 1023, f, used), HandshakeScan::incomplete);
  EXPECT_EQ(server::rlogin_scan(h, 1024, f, used), HandshakeScan::malformed);
}

TEST(SameSecret, EqualOnlyForEqualTexts) {
  EXPECT_TRUE(server::same_secret("s3cret", "s3cret"));
  EXPECT_FALSE(server::same_secret("s3cret", "s3creT"));
  EXPECT_FALSE(server::same_secret("", "x"));
  EXPECT_FALSE(server::same_secret(std::string("ab\0", 3), "ab"));
}

TEST(AddressRange, MatchesItsBlockOnly) {
  struct Case {
    const char* range;
    const char* address;
    bool in;
  } cases[] = {
      {"203.0.113.7", "203.0.113.7", true},
      {"203.0.113.7", "203.0.113.8", false},
      {"198.51.100.0/24", "198.51.100.255", true},
      {"198.51.100.0/24", "198.51.101.0", false},
      {"10.0.0.0/9", "10.127.0.1", true},
      {"10.0.0.0/9", "10.128.0.1", false},
      {"0.0.0.0/0", "192.0.2.1", true},
      {"0.0.0.0/0", "2001:db8::1", false},
      {"2001:db8::/32", "2001:db8:ffff::1", true},
      {"2001:db8::/32", "2001:db9::1", false},
      {"203.0.113.7", "::ffff:203.0.113.7", true},
      {"::/0", "2001:db8::1", true},
  };
  for (const Case& k : cases) {
    server::AddressRange r;
    ASSERT_TRUE(server::address_range_parse(k.range, r)) << k.range;
    EXPECT_EQ(server::address_in(at(k.address), r), k.in) << k.range << " " << k.address;
  }
  server::AddressRange r;
  for (const char* bad : {"", "1.2.3", "1.2.3.4/", "1.2.3.4/33", "::/129", "1.2.3.4/x", "host"})
    EXPECT_FALSE(server::address_range_parse(bad, r)) << bad;
}

}  // namespace
