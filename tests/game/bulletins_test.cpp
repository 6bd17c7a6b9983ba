#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/bulletins.h"
#include "game/exit_cause.h"
#include "game/game_clock.h"
#include "game/run_events.h"
#include "game/score_table.h"
#include "game_fixture.h"
#include "pc/dos.h"
#include "state/door_state.h"
#include "support/as_user.h"
#include "support/score_file.h"

namespace game_test {
namespace {

namespace fs = std::filesystem;

// Row k of the plain bulletin for a name and a time of one-digit minutes.
std::string plain_row(const std::string& name, int k, const std::string& time) {
  return " |      " + name + std::string(42 - name.size(), '.') + std::to_string(k) +
         std::string(13, '.') + time + "          |\r\n";
}

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> told_failures;

class BulletinsTest : public GameTest {
 protected:
  BulletinsTest() {
    told_failures.clear();
    run_events.failure = [](const char* text) { told_failures.push_back(text); };
  }
  ~BulletinsTest() override { run_events = RunEvents{}; }
  void result(const char* name, int minutes, int seconds, int bombs) {
    std::strcpy(door_state.user_name, name);
    game_clock.minutes = static_cast<int16_t>(minutes);
    game_clock.seconds = static_cast<int16_t>(seconds);
    record_result(static_cast<int16_t>(8 - bombs));
  }
};

// Every result the table takes is on both bulletins at once, as the table screen shows it.
TEST_F(BulletinsTest, EveryRecordedResultIsOnBoth) {
  result("Ada Player", 4, 7, 3);
  EXPECT_TRUE(holds(read_file("SCORES.ASC"), plain_row("Ada Player", 3, "4:07")));
  EXPECT_TRUE(holds(read_file("SCORES.ANS"), "\x1B[1;37mAda Player\x1B[0;37m"));
  result("Bo", 1, 0, 3);
  EXPECT_TRUE(holds(read_file("SCORES.ASC"), plain_row("Bo", 3, "1:00")));
  EXPECT_TRUE(holds(read_file("SCORES.ANS"), "\x1B[1;37mBo\x1B[0;37m"));
  EXPECT_FALSE(holds(read_file("SCORES.ANS"), "Ada Player"));
}

// At the start, the bulletins that are missing are made from the table; a sysop's own file of
// that name stays until a result is recorded.
TEST_F(BulletinsTest, StartMakesThoseMissing) {
  std::string table = testing_pc::empty_score_file();
  table.replace(4 * 43, 43, testing_pc::score_file_row("Kept Five", 2, 30, 5));
  write_file("roravoro.scr", table);
  write_file("SCORES.ANS", "the sysop's own\r\n");
  bulletins_write_missing(read_score_table, kScoreFile);
  EXPECT_EQ(read_file("SCORES.ANS"), "the sysop's own\r\n");
  EXPECT_TRUE(holds(read_file("SCORES.ASC"), plain_row("Kept Five", 5, "2:30")));

  // Before anyone played: the empty table.
  fs::remove("roravoro.scr");
  fs::remove("SCORES.ASC");
  bulletins_write_missing(read_score_table, kScoreFile);
  EXPECT_TRUE(holds(read_file("SCORES.ASC"), " |      NONE" + std::string(38, '.') + "5"));
  EXPECT_FALSE(file_exists("roravoro.scr"));
  EXPECT_TRUE(told_failures.empty());
}

// Beside the table, where it really lies; in the folder ZIDIVOZO_BULLETINS names; or nowhere.
TEST_F(BulletinsTest, WhereTheyGo) {
  struct Case {
    const char* what;
    const char* setting;  // nullptr: not set
    bool linked_table;
    const char* folder;  // nullptr: none anywhere
  };
  const Case cases[] = {
      {"beside the table", nullptr, false, "."},
      {"beside a linked table", nullptr, true, "common"},
      {"a folder of the board's", "text", false, "text"},
      {"the same, with a slash", "text/", true, "text"},
      {"turned off", "", false, nullptr},
  };
  for (const Case& c : cases) {
    fs::remove_all("common");
    fs::remove_all("text");
    fs::remove("roravoro.scr");
    for (const char* name : {"SCORES.ANS", "SCORES.ASC"}) fs::remove(name);
    fs::create_directory("common");
    fs::create_directory("text");
    if (c.linked_table) fs::create_symlink("common/roravoro.scr", "roravoro.scr");
    if (c.setting)
      pc::dos_setenv("ZIDIVOZO_BULLETINS", c.setting);
    else
      pc::dos_unsetenv("ZIDIVOZO_BULLETINS");
    result("Ada Player", 4, 7, 3);
    for (const char* folder : {".", "common", "text"}) {
      const bool here = c.folder && std::string(c.folder) == folder;
      for (const char* name : {"SCORES.ANS", "SCORES.ASC"})
        EXPECT_EQ(file_exists(fs::path(folder) / name), here) << c.what << ": " << folder;
    }
    if (c.linked_table) {
      EXPECT_TRUE(fs::is_symlink("roravoro.scr")) << c.what;
    }
  }
  EXPECT_TRUE(told_failures.empty());
}

// A result the table file refuses (it is read-only) is on no bulletin either.
TEST_F(BulletinsTest, AResultTheTableRefusesIsOnNeither) {
  std::string table = testing_pc::empty_score_file();
  table.replace(2 * 43, 43, testing_pc::score_file_row("Kept Three", 4, 7, 3));
  write_file("roravoro.scr", table);
  ASSERT_EQ(chmod("roravoro.scr", 0444), 0);
  EXPECT_EQ(exit_code_of([this] { result("New", 1, 0, 3); }), 1);
  EXPECT_EQ(read_file("roravoro.scr"), table);
  for (const char* name : {"SCORES.ANS", "SCORES.ASC"}) {
    EXPECT_TRUE(holds(read_file(name), "Kept Three")) << name;
    EXPECT_FALSE(holds(read_file(name), "New")) << name;
  }
}

// Nodes of different users share the bulletins: a new one keeps the mode, owner and group of the
// one it replaces.
TEST_F(BulletinsTest, ReplacedOnesKeepModeAndOwner) {
  if (!testing_pc::running_as_root()) GTEST_SKIP() << "needs the superuser to own files as others";
  for (const char* name : {"SCORES.ANS", "SCORES.ASC"}) {
    write_file(name, "old\r\n");
    ASSERT_EQ(chown(name, testing_pc::kNodeUserA, testing_pc::kNodeUserB), 0);
    ASSERT_EQ(chmod(name, 0640), 0);
  }
  result("Ada Player", 4, 7, 3);
  for (const char* name : {"SCORES.ANS", "SCORES.ASC"}) {
    struct stat st {};
    ASSERT_EQ(stat(name, &st), 0);
    EXPECT_EQ(st.st_uid, testing_pc::kNodeUserA) << name;
    EXPECT_EQ(st.st_gid, testing_pc::kNodeUserB) << name;
    EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    EXPECT_TRUE(holds(read_file(name), "Ada Player")) << name;
  }
}

// A bulletin folder the node's user may not write costs nobody anything: the result is in the
// table, the game goes on, and the sysop is told once which file and why.
TEST_F(BulletinsTest, UnwritableFolderLeavesTheGameAndTheTable) {
  fs::create_directory("text");
  ASSERT_EQ(chmod("text", 0555), 0);
  ASSERT_EQ(chmod(scratch.path().c_str(), 0777), 0);
  pc::dos_setenv("ZIDIVOZO_BULLETINS", "text");
  auto attempt = [this] {
    EXPECT_EQ(exit_code_of([this] { result("Ada Player", 4, 7, 3); }), -1);
    EXPECT_EQ(exit_code_of([this] { result("Bo", 1, 0, 3); }), -1);
    const std::string row = testing_pc::score_file_row("Bo", 1, 0, 3);
    const std::string table = read_file("roravoro.scr");
    EXPECT_EQ(table.substr(2 * 43, 3), row.substr(0, 3));
    EXPECT_EQ(table.substr(2 * 43 + 37, 6), row.substr(37));
    EXPECT_FALSE(file_exists("error.fil"));
    const std::string in = " in " + scratch.path() + "/text: Permission denied";
    const std::vector<std::string> lines{"cannot write the bulletin SCORES.ANS" + in,
                                         "cannot write the bulletin SCORES.ASC" + in};
    EXPECT_EQ(exit_cause.notes, lines);
    EXPECT_EQ(told_failures, lines);
    EXPECT_EQ(exit_cause.cause, EXIT_CAUSE_NONE);
  };
  if (testing_pc::run_as_user(testing_pc::kNodeUserA, testing_pc::kNodeUserA, {}, attempt) ==
      testing_pc::AsUser::cannot_switch)
    ADD_FAILURE() << "cannot run as another user";
  EXPECT_TRUE(fs::is_empty("text"));
}

// A board that shows SCORES.ANS while results come in always shows a whole table.
TEST_F(BulletinsTest, AReaderNeverSeesAPartOfOne) {
  result("First", 9, 59, 1);
  auto whole = [](const std::string& text) {
    size_t rows = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
      ++rows;
    return rows == 18 && text.rfind("\x1B[0;37m", 0) == 0 && text.size() > 5 &&
           text.compare(text.size() - 6, 6, "\r\n\x1B[0m") == 0;
  };
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::string broken;
  std::thread reader([&] {
    while (!done && broken.empty()) {
      std::ifstream in("SCORES.ANS", std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      if (!whole(text.str())) broken = text.str();
      ++reads;
    }
  });
  for (int i = 0; i < 200; ++i) {
    const std::string name = "Player " + std::to_string(i);
    result(name.c_str(), 0, 30, 1 + i % 8);  // an equal time goes to the newer player
  }
  done = true;
  reader.join();
  EXPECT_EQ(broken, "");
  EXPECT_GT(reads.load(), 0);
  EXPECT_TRUE(holds(read_file("SCORES.ANS"), "Player 199"));
}

}  // namespace
}  // namespace game_test
