/*
 * Builds an argv for each table row and checks which request, help, version or none,
 * host::usage_asked reads from it.
 */
#include "host/usage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::Usage;

// Only a first argument that is exactly an option counts; anything else is a configuration file.
TEST(UsageAsked, OnlyAnExactFirstArgument) {
  struct Case {
    std::vector<std::string> args;
    Usage asked;
  } cases[] = {
      {{}, Usage::none},
      {{"--help"}, Usage::help},
      {{"-h"}, Usage::help},
      {{"--version"}, Usage::version},
      {{"--help", "PORT:F:1"}, Usage::help},
      {{"game.cfg", "--help"}, Usage::none},
      {{"--HELP"}, Usage::none},
      {{"-help"}, Usage::none},
      {{"--help "}, Usage::none},
      {{"--version=1"}, Usage::none},
      {{"-v"}, Usage::none},
      {{""}, Usage::none},
  };
  for (Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("zidivozo")};
    // These pointers lead into the row's own strings, so c must outlive the call. The count passed
    // adds one for the program name and leaves out the closing null: {"--help", "PORT:F:1"} gives
    // 3.
    for (std::string& a : c.args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(host::usage_asked(static_cast<int>(c.args.size() + 1), argv.data()), c.asked)
        << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

}  // namespace
