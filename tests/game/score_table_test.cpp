#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "game/end_of_game.h"
#include "game/score_table.h"
#include "game_fixture.h"
#include "state/door_state.h"
#include "support/virtual_pc.h"
#include "term/output.h"

namespace game_test {
namespace {

using testing_pc::screen_attr;
using testing_pc::screen_char;

// A 43-byte row as the file holds it.
std::string file_row(const std::string& name, int minutes, int seconds, int bombs) {
  std::string row(43, '\0');
  row.replace(0, name.size(), name);
  auto word = [&](int at, int v) {
    row[at] = static_cast<char>(v & 0xFF);
    row[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  word(37, minutes);
  word(39, seconds);
  word(41, bombs);
  return row;
}

std::string empty_table() {
  std::string t;
  for (int k = 1; k <= 8; ++k) t += file_row("NONE", 0, 0, 0);
  return t;
}

class ScoreTableTest : public GameTest {
 protected:
  void result(const char* name, int minutes, int seconds, int bombs) {
    std::strcpy(door_state.user_name, name);
    game_clock.minutes = static_cast<int16_t>(minutes);
    game_clock.seconds = static_cast<int16_t>(seconds);
    record_result(static_cast<int16_t>(8 - bombs));
  }
};

TEST_F(ScoreTableTest, FirstResultCreatesTheFile) {
  result("Ada Player", 4, 7, 3);
  std::string want = empty_table();
  want.replace(2 * 43, 43, file_row("Ada Player", 4, 7, 3));
  EXPECT_EQ(read_file("roravoro.scr"), want);
  EXPECT_FALSE(file_exists("roravoro.tmp"));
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
  want.replace(2 * 43, 43, file_row("NONE", 4, 7, 0));
  want.replace(4 * 43, 43, file_row("Second", 1, 0, 5));
  EXPECT_EQ(read_file("roravoro.scr"), want);
}

TEST_F(ScoreTableTest, LaterResultsReplaceOnlyTheirOwnRow) {
  result("First", 4, 7, 3);
  result("Tie", 4, 7, 3);
  result("Slower", 4, 8, 3);
  result("Winner", 9, 0, 8);
  std::string want = empty_table();
  want.replace(2 * 43, 43, file_row("Tie", 4, 7, 3));
  // The bytes after a name's zero are carried along: "First" was longer than "Tie".
  want[2 * 43 + 4] = 't';
  want.replace(7 * 43, 43, file_row("Winner", 9, 0, 8));
  EXPECT_EQ(read_file("roravoro.scr"), want);
}

TEST_F(ScoreTableTest, ShortFileFillsOnlyWhatItHolds) {
  std::string file = file_row("Kept", 1, 2, 1) + file_row("Half", 3, 4, 2).substr(0, 20);
  write_file("roravoro.scr", file);
  result("Ada", 0, 30, 5);
  std::string got = read_file("roravoro.scr");
  ASSERT_EQ(got.size(), 344u);
  EXPECT_EQ(got.substr(0, 43), file_row("Kept", 1, 2, 1));
  // Row 2 took the file's first 20 bytes; the rest of it is the empty row's.
  EXPECT_EQ(got.substr(43, 20), file_row("Half", 3, 4, 2).substr(0, 20));
  EXPECT_EQ(got.substr(43 + 20), empty_table().substr(43 + 20, 3 * 43 - 20) +
                                     file_row("Ada", 0, 30, 5) + empty_table().substr(5 * 43));
}

TEST_F(ScoreTableTest, UnwritableTableIsReportedAndTheOldOneStays) {
  result("First", 4, 7, 3);
  std::string before = read_file("roravoro.scr");
  ASSERT_EQ(mkdir("roravoro.tmp", 0755), 0);  // the new table cannot be written beside it
  EXPECT_EQ(exit_code_of([this] { result("Second", 1, 0, 3); }), 1);
  EXPECT_EQ(read_file("roravoro.scr"), before);
  EXPECT_EQ(read_file("error.fil"), "File Write Error\r\n");
}

TEST_F(ScoreTableTest, TableScreen) {
  open_screen(true);
  std::string file = empty_table();
  file.replace(0, 43, file_row("Ada Player", 1, 5, 1));
  file.replace(43, 43, file_row("Bo", 12, 30, 2));
  file.replace(2 * 43, 43, file_row("Cy", 100, 9, 3));
  file.replace(3 * 43, 43, file_row("", 2, 0, 4));     // a caller without a name
  file.replace(4 * 43, 43, std::string(43, 'N'));      // a name without its zero
  file.replace(6 * 43, 43, file_row("Di", 9, 59, 7));  // the last one-digit minute
  file.replace(7 * 43, 43, file_row("Ed", 10, 0, 8));  // the first two-digit one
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
