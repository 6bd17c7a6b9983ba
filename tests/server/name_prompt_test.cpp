#include "server/name_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "server/caller_name.h"
#include "support/byte_splits.h"

namespace {

using server::NameAnswer;

struct Result {
  NameAnswer answer = NameAnswer::waiting;
  std::string name, replies;
};

// Feeds the parts in turn until the prompt answers.
Result take(const std::vector<std::string>& parts, bool utf8 = true) {
  server::NamePrompt p;
  Result r;
  for (const std::string& part : parts) {
    r.answer = server::name_prompt_take(p, reinterpret_cast<const uint8_t*>(part.data()),
                                        part.size(), utf8, r.name, r.replies);
    if (r.answer != NameAnswer::waiting) break;
  }
  return r;
}

TEST(NamePrompt, TakesTheTypedLineHoweverItArrives) {
  const std::string will_naws("\xff\xfb\x1f", 3);  // a client's offer the server refuses
  struct Case {
    const char* what;
    std::string typed;
    const char* name;
  } cases[] = {
      {"CR LF", "Zoe\r\n", "Zoe"},
      {"CR NUL", std::string("Zoe\r\0", 5), "Zoe"},
      {"a bare LF", "Zoe\n", "Zoe"},
      {"edited",
       "Zox\b\x7f"
       "e\r\n",
       "Ze"},
      {"an empty line first", "\r\nZoe\r\n", "Zoe"},
      {"blanks around it", "  Zoe Q  \r\n", "Zoe Q"},
      {"UTF-8", "J\xc3\xbcrgen\r\n", "J\x81rgen"},
      {"after the client's negotiation", will_naws + "Zoe\r\n", "Zoe"},
      {"twenty characters", std::string(20, 'z') + "\r\n", "zzzzzzzzzzzzzzzzzzzz"},
  };
  for (const Case& k : cases) {
    for (const std::vector<std::string>& parts : testing_pc::byte_splits(k.typed)) {
      const Result r = take(parts);
      EXPECT_EQ(r.answer, NameAnswer::named) << k.what;
      EXPECT_EQ(r.name, k.name) << k.what;
    }
  }
  EXPECT_EQ(take({will_naws + "Zoe\r\n"}).replies, std::string("\xff\xfe\x1f", 3));
}

TEST(NamePrompt, AsksAgainThenGivesUp) {
  EXPECT_EQ(take({"Zoe"}).answer, NameAnswer::waiting);
  EXPECT_EQ(take({std::string(21, 'z') + "\r"}).answer, NameAnswer::again);
  EXPECT_EQ(take({"\x01\x02\x1b\r"}).answer, NameAnswer::again);
  server::NamePrompt p;
  std::string name, replies;
  const std::string bad = std::string(30, 'x') + "\r";
  const auto* b = reinterpret_cast<const uint8_t*>(bad.data());
  EXPECT_EQ(server::name_prompt_take(p, b, bad.size(), true, name, replies), NameAnswer::again);
  EXPECT_EQ(server::name_prompt_take(p, b, bad.size(), true, name, replies), NameAnswer::again);
  EXPECT_EQ(server::name_prompt_take(p, b, bad.size(), true, name, replies), NameAnswer::given_up);
}

// A name is recorded with its tag in the door's 25-character field: the question asks for as many
// characters as fit beside the tag, and a name of that many is kept whole.
TEST(NamePrompt, AsksForWhatFitsBesideTheTag) {
  for (const std::string tag : {"LAN", "ABCDEFGH", "X"}) {
    SCOPED_TRACE(tag);
    server::NamePrompt p;
    p.most = std::min(server::kNameMax, server::caller_name_room(tag));
    const std::string most = std::to_string(p.most);
    EXPECT_EQ(server::name_prompt_question(p),
              "Your name for the table (1 to " + most + " characters): ");
    EXPECT_EQ(server::name_prompt_again(p),
              "A name is 1 to " + most + " printable characters.\r\n");
    std::string name, replies;
    const std::string longest = std::string(p.most, 'z') + "\r";
    const auto* b = reinterpret_cast<const uint8_t*>(longest.data());
    ASSERT_EQ(server::name_prompt_take(p, b, longest.size(), true, name, replies),
              NameAnswer::named);
    EXPECT_EQ(server::caller_name_tagged(name, tag), std::string(p.most, 'z') + " [" + tag + "]");
    EXPECT_LE(server::caller_name_tagged(name, tag).size(), server::kDoorNameMax);
    const std::string more = std::string(p.most + 1, 'z') + "\r";
    b = reinterpret_cast<const uint8_t*>(more.data());
    EXPECT_EQ(server::name_prompt_take(p, b, more.size(), true, name, replies), NameAnswer::again);
  }
  EXPECT_EQ(server::caller_name_room("LAN"), 19u);
}

}  // namespace
