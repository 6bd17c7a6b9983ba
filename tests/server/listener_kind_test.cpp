#include "server/listener_kind.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using std::chrono::seconds;

// What each kind of listener promises its callers: a program's handshake has 5 seconds, a person
// typing a name at a telnet client has a minute; an rlogin client's refusal and welcome are its
// protocol's bytes; a browser's terminal takes UTF-8; telnet and web callers come without a board.
TEST(ListenerKind, EachKeepsItsCallersPromises) {
  struct Case {
    const char* name;
    seconds time;
    const char* refusal_prefix;
    std::string caller_in;
    server::CallerLine line;
    bool utf8_always, web_gate, anonymous;
  } cases[] = {
      {"rlogin", seconds(5), "\1", std::string(1, '\0'), server::CallerLine::rlogin, false, false,
       false},
      {"telnet", seconds(60), "", "", server::CallerLine::telnet, false, false, true},
      {"web", seconds(5), "", "", server::CallerLine::raw, true, true, true},
  };
  ASSERT_EQ(server::listener_kinds().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const server::ListenerKind* k = server::listener_kind_named(c.name);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->handshake_time, c.time);
    EXPECT_EQ(k->refusal_prefix, c.refusal_prefix);
    EXPECT_EQ(k->caller_in, c.caller_in);
    EXPECT_EQ(k->line, c.line);
    EXPECT_EQ(k->utf8_always, c.utf8_always);
    EXPECT_EQ(k->web_gate, c.web_gate);
    EXPECT_EQ(k->anonymous, c.anonymous);
  }
  EXPECT_EQ(server::listener_kind_named("ssh"), nullptr);
}

}  // namespace
