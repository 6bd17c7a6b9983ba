#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "game/exit_cause.h"
#include "game/game_clock.h"
#include "game/score_table.h"
#include "game_fixture.h"
#include "pc/dos.h"
#include "state/door_state.h"
#include "support/as_user.h"
#include "support/score_file.h"
#include "support/virtual_pc.h"
#include "term/local_cursor.h"
#include "term/output.h"

namespace game_test {
namespace {

using testing_pc::screen_attr;
using testing_pc::screen_char;

using testing_pc::score_file_row;

std::string empty_table() {
  return testing_pc::empty_score_file();
}

// A table of two results, rows 1 and 3.
std::string kept_table() {
  std::string t = empty_table();
  t.replace(0, 43, score_file_row("Kept One", 1, 2, 1));
  t.replace(2 * 43, 43, score_file_row("Kept Three", 4, 7, 3));
  return t;
}

// The kept table after "New" took row 5 in 0:30.
std::string kept_table_and_new_row() {
  std::string t = kept_table();
  t.replace(4 * 43, 43, score_file_row("New", 0, 30, 5));
  return t;
}

struct stat stat_of(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(lstat(name.c_str(), &st), 0) << name;
  return st;
}

class ScoreTableTest : public GameTest {
 protected:
  // The table alone: the bulletins made from it have tests of their own.
  ScoreTableTest() { pc::dos_setenv("ZIDIVOZO_BULLETINS", ""); }
  void result(const char* name, int minutes, int seconds, int bombs) {
    std::strcpy(door_state.user_name, name);
    game_clock.minutes = static_cast<int16_t>(minutes);
    game_clock.seconds = static_cast<int16_t>(seconds);
    record_result(static_cast<int16_t>(8 - bombs));
  }
  // "New" takes row 5 in 0:30; the exit code that ended the program, or -1.
  int new_result() {
    return exit_code_of([this] { result("New", 0, 30, 5); });
  }
  // The folder lets the users of other nodes in.
  void share_folder(mode_t mode = 0777) { ASSERT_EQ(chmod(scratch.path().c_str(), mode), 0); }
};

TEST_F(ScoreTableTest, FirstResultCreatesTheFile) {
  result("Ada Player", 4, 7, 3);
  std::string want = empty_table();
  want.replace(2 * 43, 43, score_file_row("Ada Player", 4, 7, 3));
  EXPECT_EQ(read_file("roravoro.scr"), want);
  // Nothing else is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(ScoreTableTest, CompareRule) {
  struct Case {
    int minutes, seconds;
    bool takes;
  };
  // Row 3 holds 4:07.
  const Case cases[] = {{4, 7, true},  {4, 6, true}, {3, 59, true}, {4, 8, false},
                        {5, 0, false}, {0, 0, true}, {-1, 30, true}};
  for (const Case& c : cases) {
    score_table = ScoreTable{};
    score_table.rows[2] = ScoreRow{"Old", 4, 7, 3};
    std::strcpy(door_state.user_name, "New");
    game_clock.minutes = static_cast<int16_t>(c.minutes);
    game_clock.seconds = static_cast<int16_t>(c.seconds);
    EXPECT_EQ(update_score_table(3), c.takes ? 'Y' : 'N') << c.minutes << ":" << c.seconds;
    EXPECT_STREQ(score_table.rows[2].name, c.takes ? "New" : "Old");
  }
  // An empty row takes any time; rows out of 1 to 8 take nothing.
  score_table = ScoreTable{};
  game_clock.minutes = 99;
  EXPECT_EQ(update_score_table(8), 'Y');
  EXPECT_EQ(score_table.rows[7].bombs, 8);
  EXPECT_EQ(update_score_table(0), 'N');
  EXPECT_EQ(update_score_table(9), 'N');
}

TEST_F(ScoreTableTest, DeletedTableStartsAgainEmpty) {
  result("First", 4, 7, 3);
  ASSERT_EQ(std::remove("roravoro.scr"), 0);  // the sysop clears the table between two games
  result("Second", 1, 0, 5);
  std::string want = empty_table();
  // The emptied row keeps its old time, which an empty row never shows.
  want.replace(2 * 43, 43, score_file_row("NONE", 4, 7, 0));
  want.replace(4 * 43, 43, score_file_row("Second", 1, 0, 5));
  EXPECT_EQ(read_file("roravoro.scr"), want);
}

TEST_F(ScoreTableTest, LaterResultsReplaceOnlyTheirOwnRow) {
  result("First", 4, 7, 3);
  result("Tie", 4, 7, 3);
  result("Slower", 4, 8, 3);
  result("Winner", 9, 0, 8);
  std::string want = empty_table();
  want.replace(2 * 43, 43, score_file_row("Tie", 4, 7, 3));
  // The bytes after a name's zero are carried along: "First" was longer than "Tie".
  want[2 * 43 + 4] = 't';
  want.replace(7 * 43, 43, score_file_row("Winner", 9, 0, 8));
  EXPECT_EQ(read_file("roravoro.scr"), want);
}

TEST_F(ScoreTableTest, ShortFileFillsOnlyWhatItHolds) {
  std::string file =
      score_file_row("Kept", 1, 2, 1) + score_file_row("Half", 3, 4, 2).substr(0, 20);
  write_file("roravoro.scr", file);
  result("Ada", 0, 30, 5);
  std::string got = read_file("roravoro.scr");
  ASSERT_EQ(got.size(), 344u);
  EXPECT_EQ(got.substr(0, 43), score_file_row("Kept", 1, 2, 1));
  // Row 2 took the file's first 20 bytes; the rest of it is the empty row's.
  EXPECT_EQ(got.substr(43, 20), score_file_row("Half", 3, 4, 2).substr(0, 20));
  EXPECT_EQ(got.substr(43 + 20), empty_table().substr(43 + 20, 3 * 43 - 20) +
                                     score_file_row("Ada", 0, 30, 5) +
                                     empty_table().substr(5 * 43));
}

TEST_F(ScoreTableTest, UnwritableTableIsReportedAndTheOldOneStays) {
  result("First", 4, 7, 3);
  std::string before = read_file("roravoro.scr");
  {
    // The disk fills up while the new table is written: the old one is not torn.
    testing_pc::FullDisk full(100);
    EXPECT_EQ(exit_code_of([this] { result("Second", 1, 0, 3); }), 1);
  }
  EXPECT_EQ(read_file("roravoro.scr"), before);
  EXPECT_EQ(read_file("error.fil"), "File Write Error\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            2);
}

// A table the player cannot read (another user's, mode 000) is kept, not taken as empty; the
// superuser, who can read it, finds it read-only.
TEST_F(ScoreTableTest, UnreadableTableIsKept) {
  write_file("roravoro.scr", kept_table());
  ASSERT_EQ(chmod("roravoro.scr", 0), 0);
  share_folder();
  auto attempt = [this] {
    EXPECT_EQ(new_result(), 1);
    EXPECT_EQ(read_file("error.fil"), "File Write Error\r\n");
  };
  if (testing_pc::run_as_user(testing_pc::kNodeUserA, testing_pc::kNodeUserA, {}, attempt) ==
      testing_pc::AsUser::cannot_switch)
    ADD_FAILURE() << "cannot run as another user";
  EXPECT_EQ(stat_of("roravoro.scr").st_mode & 07777, 0u);
  ASSERT_EQ(chmod("roravoro.scr", 0600), 0);  // for the test to read it back
  EXPECT_EQ(read_file("roravoro.scr"), kept_table());
  ASSERT_EQ(chmod("roravoro.scr", 0), 0);
  if (testing_pc::running_as_root()) {
    std::filesystem::remove("error.fil");
    attempt();
    EXPECT_EQ(read_file("roravoro.scr"), kept_table());
  }
}

// A table that fails while it is read is kept as it is, and the result never enters it.
TEST_F(ScoreTableTest, ReadErrorKeepsTheTable) {
  // Reading a process's memory at address 0 is an I/O error.
  ASSERT_EQ(symlink("/proc/self/mem", "roravoro.scr"), 0);
  EXPECT_EQ(new_result(), 1);
  EXPECT_EQ(read_file("error.fil"), "File Write Error\r\n");
  EXPECT_EQ(score_table.rows[4].bombs, 0);
  EXPECT_TRUE(S_ISLNK(stat_of("roravoro.scr").st_mode));
  // The sysop reads more than the error file: which file, where, and the system's reason.
  const std::string table = "the score table roravoro.scr in " + scratch.path();
  EXPECT_EQ(exit_cause_text(),
            "cannot read " + table + ", so the result is not recorded: Input/output error");
  // Shown, the table that cannot be read is a read error.
  exit_cause = ExitCauseRecord{};
  EXPECT_EQ(exit_code_of(show_score_table), 1);
  EXPECT_EQ(read_file("error.fil"), "File Read Error\r\n");
  EXPECT_EQ(exit_cause_text(), "cannot read " + table + ": Input/output error");
}

// Nodes running as different users share the folder: a win keeps the table's mode, owner and
// group, so that the next node's user can still write it.
TEST_F(ScoreTableTest, NewTableKeepsModeOwnerAndGroup) {
  using testing_pc::kNodeUserA;
  using testing_pc::kNodeUserB;
  if (!testing_pc::running_as_root()) GTEST_SKIP() << "needs the superuser to own files as others";
  write_file("roravoro.scr", kept_table());
  ASSERT_EQ(chown("roravoro.scr", kNodeUserA, kNodeUserA), 0);
  ASSERT_EQ(chmod("roravoro.scr", 0640), 0);
  EXPECT_EQ(new_result(), -1);
  EXPECT_EQ(read_file("roravoro.scr"), kept_table_and_new_row());
  struct stat st = stat_of("roravoro.scr");
  EXPECT_EQ(st.st_uid, kNodeUserA);
  EXPECT_EQ(st.st_gid, kNodeUserA);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // User B, in A's group, wins: the table stays group-writable and A's group's, so A's next win
  // is written too.
  share_folder();
  ASSERT_EQ(chmod("roravoro.scr", 0664), 0);
  auto b_wins = [this] { EXPECT_EQ(exit_code_of([this] { result("Bee", 0, 20, 5); }), -1); };
  auto a_wins = [this] { EXPECT_EQ(exit_code_of([this] { result("Ay", 0, 10, 5); }), -1); };
  if (testing_pc::run_as_user(kNodeUserB, kNodeUserB, {kNodeUserA}, b_wins) ==
      testing_pc::AsUser::cannot_switch)
    GTEST_SKIP() << "cannot run as another user";
  st = stat_of("roravoro.scr");
  EXPECT_EQ(st.st_uid, kNodeUserB);  // only the superuser may give a file away
  EXPECT_EQ(st.st_gid, kNodeUserA);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  testing_pc::run_as_user(kNodeUserA, kNodeUserA, {}, a_wins);
  EXPECT_EQ(read_file("roravoro.scr").substr(4 * 43, 43), score_file_row("Ay", 0, 10, 5));
  EXPECT_FALSE(file_exists("error.fil"));
}

// A table another node is updating is waited for: the result goes in once it is let go, and is
// reported when it is not let go within ten seconds; the table screen waits for it too.
TEST_F(ScoreTableTest, ATableHeldByAnotherNodeIsWaitedFor) {
  write_file("roravoro.scr", kept_table());
  uint16_t other = 0;
  ASSERT_EQ(pc::dos_open_locked("roravoro.scr", pc::Access::read_write, other), pc::kDosOk);
  pc.wiring.after(2 * testing_pc::kSecond, [&] { pc::dos_close(other); });
  EXPECT_EQ(new_result(), -1);
  EXPECT_GE(now_seconds(), 2);
  EXPECT_EQ(read_file("roravoro.scr"), kept_table_and_new_row());

  const std::string held = "the score table roravoro.scr in " + scratch.path() +
                           ": still locked by another program after 10 seconds";
  ASSERT_EQ(pc::dos_open_locked("roravoro.scr", pc::Access::read_write, other), pc::kDosOk);
  EXPECT_EQ(exit_code_of([this] { result("Late", 0, 1, 6); }), 1);
  EXPECT_EQ(read_file("error.fil"), "File Write Error\r\n");
  EXPECT_EQ(exit_cause_text(), "cannot write " + held);
  EXPECT_EQ(read_file("roravoro.scr"), kept_table_and_new_row());

  exit_cause = ExitCauseRecord{};
  ASSERT_EQ(pc::dos_open_locked("roravoro.scr", pc::Access::read_write, other), pc::kDosOk);
  const double before = now_seconds();
  EXPECT_EQ(exit_code_of(show_score_table), 1);
  EXPECT_GE(now_seconds() - before, 10);
  EXPECT_EQ(read_file("error.fil"), "File Read Error\r\n");
  EXPECT_EQ(exit_cause_text(), "cannot read " + held);
}

// A table shared through a symbolic link stays shared: it is replaced where the link points.
TEST_F(ScoreTableTest, LinkedTableIsReplacedWhereTheLinkPoints) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, where it points
    std::string target;
    std::string before, after;
  };
  const Case cases[] = {
      {"link",
       {{"roravoro.scr", "common/roravoro.scr"}},
       "common/roravoro.scr",
       kept_table(),
       kept_table_and_new_row()},
      {"link to a link",
       {{"roravoro.scr", "door2/roravoro.scr"}, {"door2/roravoro.scr", "../common/roravoro.scr"}},
       "common/roravoro.scr",
       kept_table(),
       kept_table_and_new_row()},
      {"link to nothing yet",
       {{"roravoro.scr", "common/new.scr"}},
       "common/new.scr",
       "",
       [] {
         std::string t = empty_table();
         t.replace(4 * 43, 43, score_file_row("New", 0, 30, 5));
         return t;
       }()},
  };
  for (const Case& c : cases) {
    score_table = ScoreTable{};  // as in a run of its own
    std::filesystem::remove_all("common");
    std::filesystem::remove_all("door2");
    std::filesystem::remove("roravoro.scr");
    std::filesystem::create_directories("common");
    std::filesystem::create_directories("door2");
    if (!c.before.empty()) write_file(c.target, c.before);
    for (const auto& [name, to] : c.links) ASSERT_EQ(symlink(to.c_str(), name.c_str()), 0);
    EXPECT_EQ(new_result(), -1) << c.what;
    EXPECT_EQ(read_file(c.target), c.after) << c.what;
    for (const auto& [name, to] : c.links)
      EXPECT_TRUE(S_ISLNK(stat_of(name).st_mode)) << c.what << ": " << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("common"),
                            std::filesystem::directory_iterator()),
              1)
        << c.what;
  }
}

// A table shared under a second name (a hard link from another door's folder) stays one file.
TEST_F(ScoreTableTest, HardLinkedTableStaysShared) {
  std::filesystem::create_directories("door2");
  write_file("roravoro.scr", kept_table());
  ASSERT_EQ(link("roravoro.scr", "door2/roravoro.scr"), 0);
  EXPECT_EQ(new_result(), -1);
  EXPECT_EQ(read_file("roravoro.scr"), kept_table_and_new_row());
  EXPECT_EQ(read_file("door2/roravoro.scr"), kept_table_and_new_row());
  EXPECT_EQ(stat_of("roravoro.scr").st_nlink, 2u);
}

// A folder that lets no new file be made, or no file of another user's be replaced (a sticky
// folder), still lets a table that is writable itself be written in place.
TEST_F(ScoreTableTest, TableIsWrittenInPlaceWhereItCannotBeReplaced) {
  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t table_owner;
    bool needs_root;
  };
  const Case cases[] = {
      {"locked folder", 0555, 0, false},
      {"sticky folder, another user's table", 01777, testing_pc::kNodeUserB, true},
  };
  for (const Case& c : cases) {
    if (c.needs_root && !testing_pc::running_as_root()) continue;
    std::filesystem::remove("error.fil");
    share_folder(0777);
    write_file("roravoro.scr", kept_table());
    ASSERT_EQ(chmod("roravoro.scr", 0666), 0);
    if (c.needs_root) {
      ASSERT_EQ(chown("roravoro.scr", c.table_owner, c.table_owner), 0);
    }
    const ino_t inode = stat_of("roravoro.scr").st_ino;
    share_folder(c.folder_mode);
    if (testing_pc::run_as_user(testing_pc::kNodeUserA, testing_pc::kNodeUserA, {}, [this] {
          EXPECT_EQ(new_result(), -1);
        }) == testing_pc::AsUser::cannot_switch)
      GTEST_SKIP() << "cannot run as another user";
    share_folder(0777);
    EXPECT_EQ(read_file("roravoro.scr"), kept_table_and_new_row()) << c.what;
    EXPECT_EQ(stat_of("roravoro.scr").st_ino, inode) << c.what;
    EXPECT_FALSE(file_exists("error.fil")) << c.what;
  }
}

// A score file without write permission is a write error for every user, the superuser too.
TEST_F(ScoreTableTest, ReadOnlyTableStaysForEveryUser) {
  write_file("roravoro.scr", kept_table());
  ASSERT_EQ(chmod("roravoro.scr", 0444), 0);
  share_folder();
  auto attempt = [this] {
    exit_cause = ExitCauseRecord{};
    EXPECT_EQ(new_result(), 1);
    EXPECT_EQ(read_file("error.fil"), "File Write Error\r\n");
    EXPECT_EQ(read_file("roravoro.scr"), kept_table());
    EXPECT_EQ(exit_cause_text(), "cannot write the score table roravoro.scr in " + scratch.path() +
                                     ": read-only (no write permission for its owner)");
  };
  attempt();
  std::filesystem::remove("error.fil");
  if (testing_pc::running_as_root() &&
      testing_pc::run_as_user(testing_pc::kNodeUserA, testing_pc::kNodeUserA, {}, attempt) ==
          testing_pc::AsUser::cannot_switch)
    ADD_FAILURE() << "cannot run as another user";
  EXPECT_EQ(stat_of("roravoro.scr").st_mode & 07777, 0444u);
}

// A row whose time no game can have taken blocks no result.
TEST_F(ScoreTableTest, ImpossibleTimesCountAsEmptyRows) {
  std::string t = empty_table();
  t.replace(0, 43, score_file_row("Minus", -1, 30, 1));
  t.replace(43, 43, score_file_row("Sixty", 2, 60, 2));
  t.replace(2 * 43, 43, score_file_row("Below", 2, -1, 3));
  t.replace(3 * 43, 43, score_file_row("Fair", 5, 0, 4));
  write_file("roravoro.scr", t);
  for (int bombs = 1; bombs <= 4; ++bombs) result("Slow", 9, 59, bombs);
  std::string got = read_file("roravoro.scr");
  for (int bombs = 1; bombs <= 3; ++bombs)
    EXPECT_EQ(got.substr((bombs - 1) * 43 + 37, 6), score_file_row("", 9, 59, bombs).substr(37))
        << bombs;
  EXPECT_EQ(got.substr(3 * 43, 43), score_file_row("Fair", 5, 0, 4));
}

TEST_F(ScoreTableTest, TableScreen) {
  open_screen(true);
  std::string file = empty_table();
  file.replace(0, 43, score_file_row("Ada Player", 1, 5, 1));
  file.replace(43, 43, score_file_row("Bo", 12, 30, 2));
  file.replace(2 * 43, 43, score_file_row("Cy", 100, 9, 3));
  file.replace(3 * 43, 43, score_file_row("", 2, 0, 4));     // a caller without a name
  file.replace(4 * 43, 43, std::string(43, 'N'));            // a name without its zero
  file.replace(6 * 43, 43, score_file_row("Di", 9, 59, 7));  // the last one-digit minute
  file.replace(7 * 43, 43, score_file_row("Ed", 10, 0, 8));  // the first two-digit one
  write_file("roravoro.scr", file);
  std::string banner;
  std::pair<int, int> cursor;
  pc.wiring.at(testing_pc::kSecond, [&] {
    banner = testing_pc::screen_row(4).substr(21, 38);
    cursor = {local_cursor_row(), local_cursor_col()};
    testing_pc::type_char(' ');
  });
  show_score_table();
  EXPECT_EQ(banner, " F A S T E S T    F R A G M A T O R S ");
  EXPECT_EQ(screen_attr(4, 23), 0x74);  // red on white
  EXPECT_EQ(trimmed_row(6), std::string(" \xC3\xB4     PLAYER") + std::string(34, '.') +
                                "BOMBS.....MINUTES:SECONDS    \xC3\xB4");
  EXPECT_EQ(screen_text(8, 9, 10), "Ada Player");
  EXPECT_EQ(screen_text(8, 64, 5), ".1:05");
  EXPECT_EQ(screen_text(9, 64, 5), "12:30");
  EXPECT_EQ(screen_text(10, 64, 5), "10009");  // three digits cover the ':'
  EXPECT_EQ(screen_text(11, 1, 12), " \xB3      ....");
  EXPECT_EQ(screen_text(11, 64, 5), ".2:00");
  EXPECT_EQ(screen_text(12, 9, 38), std::string(37, 'N') + ".");
  EXPECT_EQ(screen_text(14, 63, 6), "..9:59");
  EXPECT_EQ(screen_text(15, 63, 6), ".10:00");
  // An empty row: NONE and the template's dots and colon, no time.
  EXPECT_EQ(screen_text(13, 1, 14), " \xB3      NONE..");
  EXPECT_EQ(screen_text(13, 51, 18), "6..............:  ");
  EXPECT_EQ(screen_attr(13, 51), 12);
  EXPECT_EQ(screen_attr(8, 9), 15);
  EXPECT_EQ(trimmed_row(22), std::string(26, ' ') + "< PRESS ANY KEY TO CONTINUE >");
  EXPECT_EQ(cursor, std::make_pair(24, 80)) << "the cursor waits out of the way";
}

// A stored name is drawn with its control characters as blanks; the file keeps its bytes.
TEST_F(ScoreTableTest, NamesAreShownNotObeyed) {
  open_screen(true);
  std::string file = empty_table();
  const std::string evil = "Evil\x1B[2J\x1B[1;1H\r\nX\x7F\x07!";
  file.replace(0, 43, score_file_row(evil, 1, 5, 1));
  write_file("roravoro.scr", file);
  type_at(1, " ");
  show_score_table();
  EXPECT_EQ(screen_text(8, 9, 20), "Evil [2J [1;1H  X  !");
  EXPECT_EQ(screen_text(8, 64, 5), ".1:05");
  // The frame drawn before the name is still there.
  EXPECT_EQ(screen_text(6, 9, 6), "PLAYER");
  EXPECT_EQ(read_file("roravoro.scr"), file);
}

TEST_F(ScoreTableTest, NoFileNoScreen) {
  open_screen(false);
  door_goto_xy(1, 1);
  door_puts("board");
  show_score_table();
  EXPECT_EQ(trimmed_row(1), "board");
}

TEST_F(ScoreTableTest, PlainBanner) {
  open_screen(false);
  write_file("roravoro.scr", empty_table());
  type_at(1, " ");
  show_score_table();
  EXPECT_EQ(testing_pc::screen_row(19).substr(21, 38), " F A S T E S T    F R A G M A T O R S ");
  EXPECT_EQ(screen_attr(19, 23), 7);
}

}  // namespace
}  // namespace game_test
