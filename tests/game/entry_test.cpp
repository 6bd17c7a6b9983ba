#include <string>
#include <vector>

#include "door/door_state.h"
#include "game/entry.h"
#include "game_fixture.h"
#include "pc/dos.h"

namespace game_test {
namespace {

class EntryTest : public GameTest {
 protected:
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "zidivozo");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return pc::dos_run(game_main, static_cast<int>(args.size()), argv.data());
  }
};

TEST_F(EntryTest, NoArgument) {
  write_file("doorbusy.fil", "");
  EXPECT_EQ(run({}), 1);
  EXPECT_EQ(trimmed_row(1), "Command line argument required.  Refer to door documentation!");
  EXPECT_TRUE(file_exists("doorbusy.fil"));
  EXPECT_EQ(door_state.close_color, 10);
  EXPECT_EQ(door_state.offhook_at_close, 1);
  EXPECT_EQ(door_state.local_beep_off, 1);
  EXPECT_EQ(door_state.sysop_keys_off, 0);
}

TEST_F(EntryTest, MissingConfiguration) {
  EXPECT_EQ(run({"none.cfg"}), 1);
  EXPECT_GE(now_seconds(), 4.0);
  EXPECT_FALSE(file_exists("doorbusy.fil"));
}

}  // namespace
}  // namespace game_test
