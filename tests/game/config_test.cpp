/*
 * Checks how the game's configuration file is read into game_config. The table test sends whole
 * files through read_config, which writes game.cfg, runs READ_GAME_CFG on it and copies the four
 * fields out as strings, one line to a field in the order game, drop file, BBS, sysop. The last
 * test covers a file that is not there, which ends the run instead of returning.
 */
#include <string>

#include "game/config.h"
#include "game_fixture.h"
#include "state/door_state.h"

namespace game_test {
namespace {

using ConfigTest = GameTest;

struct Fields {
  std::string game, drop, bbs, sysop;
};

Fields read_config(const std::string& bytes) {
  write_file("game.cfg", bytes);
  READ_GAME_CFG("game.cfg");
  return {game_config.game_name, game_config.drop_file_path, game_config.bbs_name,
          game_config.sysop_name};
}

TEST_F(ConfigTest, LinesFillTheFieldsAsTyped) {
  // Eleven characters more than the 59 that are kept. If they were not skipped up to the line end,
  // they would land in the drop file field and push DOOR.SYS down to the third.
  const std::string seventy(70, 'g');
  struct Case {
    const char* what;
    std::string file;
    Fields want;
  };
  const Case cases[] = {
      {"four CR LF lines",
       "Zidivozo Deluxe\r\n\\BBS\\NODE1\\DOOR.SYS\r\n The Owl BBS \r\nJane Doe\r\n",
       {"Zidivozo Deluxe", "\\BBS\\NODE1\\DOOR.SYS", " The Owl BBS ", "Jane Doe"}},
      {"last line without a line end", "G\r\nD\r\nB\r\nSysop", {"G", "D", "B", "Sysop"}},
      {"a 70-character line gives 59 and the rest is skipped",
       seventy + "\r\nDOOR.SYS\r\n",
       {std::string(59, 'g'), "DOOR.SYS", "", ""}},
      {"empty lines give empty fields", "\r\n\r\nB\r\n", {"", "", "B", ""}},
      {"an empty file", "", {"", "", "", ""}},
      {"lines after the fourth are ignored",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n",
       {"1", "2", "3", "4"}},
      {"bare line feeds end lines too", "G\nD\nB\nS\n", {"G", "D", "B", "S"}},
      {"third and fourth lines cut to 35",
       "G\r\nD\r\n" + std::string(50, 'b') + "\r\n" + std::string(40, 's'),
       {"G", "D", std::string(35, 'b'), std::string(35, 's')}},
      {"the drop file's path is taken whole, however deep its folder",
       "G\r\n/srv/bbs/" + std::string(4000, 'n') + "/door.sys\r\nB\r\n",
       {"G", "/srv/bbs/" + std::string(4000, 'n') + "/door.sys", "B", ""}},
      {"a path past the system's limit is cut there",
       "G\r\n" + std::string(5000, 'p') + "\r\n",
       {"G", std::string(4095, 'p'), "", ""}},
      {"a 59-character last line without its line end",
       std::string(59, 'x'),
       {std::string(59, 'x'), "", "", ""}},
  };
  for (const Case& c : cases) {
    // Emptied first, so that nothing left by the case before can pass for a field this file should
    // have filled.
    game_config = GameConfig{};
    Fields got = read_config(c.file);
    EXPECT_EQ(got.game, c.want.game) << c.what;
    EXPECT_EQ(got.drop, c.want.drop) << c.what;
    EXPECT_EQ(got.bbs, c.want.bbs) << c.what;
    EXPECT_EQ(got.sysop, c.want.sysop) << c.what;
  }
}

// The lock was not taken by this run, so ending on the error must not delete it.
TEST_F(ConfigTest, MissingFileEndsWithCodeOneAfterFourSecondsLeavingALockAlone) {
  write_file("doorbusy.fil", "");  // another node's player
  EXPECT_EQ(exit_code_of([] { READ_GAME_CFG("nowhere.cfg"); }), 1);
  EXPECT_GE(now_seconds(), 4.0);
  EXPECT_LT(now_seconds(), 5.0);
  EXPECT_TRUE(file_exists("doorbusy.fil"));
}

}  // namespace
}  // namespace game_test
