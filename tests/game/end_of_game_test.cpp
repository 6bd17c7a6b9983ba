/*
 * Plays the end of a game on the simulated PC: the blast question, the result lines, the score
 * table, a fatal bomb and the start of the next game. The tests write marks and start time
 * straight into the shared game state and queue keys for a later simulated second. Keys are queued
 * before offer_blast or expose_square is called, since the answers are read inside that call.
 * Screen, state and roravoro.scr are checked afterwards.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "game/board.h"
#include "game/board_screen.h"
#include "game/end_of_game.h"
#include "game/game_clock.h"
#include "game/move_state.h"
#include "game/moves.h"
#include "game/score_table.h"
#include "game_fixture.h"
#include "state/door_state.h"
#include "support/virtual_pc.h"
#include "term/output.h"

namespace game_test {
namespace {

using testing_pc::screen_attr;
using testing_pc::screen_char;

// Bombs on the diagonal; x_on_bombs of the eight X marks on bombs, the rest on row A.
class EndOfGameTest : public GameTest {
 protected:
  void board_with_marks(int x_on_bombs) {
    open_screen(true);
    set_bombs({"A1", "B2", "C3", "D4", "E5", "F6", "G7", "H8"});
    draw_board_frame();
    for (int i = 0; i < x_on_bombs; ++i) board.marks[i][i] = MARK_BOMB;
    // A1 holds a bomb, so the wrong mark for column 1 goes to B1. With 3 the marks are A1, B2, C3
    // and A4 to A8; with 0 they are B1 and A2 to A8.
    for (int i = x_on_bombs; i < 8; ++i) board.marks[i == 0 ? 1 : 0][i] = MARK_BOMB;
    board.unmarked_count = 0;
    std::strcpy(door_state.user_name, "Ada Player");
  }
  // The blast confirmed after this many seconds of play, then no further game.
  void blast_after(int seconds) {
    // Confirmed one second from now.
    game_clock.start_time = pc.wiring.local_time().unix_seconds + 1 - seconds;
    // For 125 seconds the clock was started 124 seconds ago and "y" comes one second later, giving
    // 2:05. The "n" declines another game.
    type_at(now_seconds() + 1, "yn");
    offer_blast();
  }
};

TEST_F(EndOfGameTest, ResultMessagesAndTime) {
  struct Case {
    int on_bombs;
    int seconds;
    std::string row21, row22;
    int colour;
    int table_row;  // 0: the table is not offered the result
  };
  const Case cases[] = {
      {8, 125, "                  CONGRATULATIONS!  YOU DESTROYED ALL 8 BOMBS",
       "                       IN 2 MINUTE(S) AND 5 SECOND(S)!", 10, 8},
      {3, 60, "           FRAGMATION PARTIALLY SUCCESSFUL.  YOU DESTROYED 3 BOMB(S)",
       "                       IN 1 MINUTE(S) AND 0 SECOND(S)!", 10, 3},
      {0, 59, "                 FRAGMATION UNSUCCESSFUL!  NO BOMBS DESTROYED!", "", 12, 0},
  };
  for (const Case& c : cases) {
    // Without a table from the case before, the file's existence shows whether this result was
    // recorded.
    std::remove("roravoro.scr");
    board_with_marks(c.on_bombs);
    blast_after(c.seconds);
    EXPECT_EQ(trimmed_row(21), c.row21);
    EXPECT_EQ(trimmed_row(22), c.row22);
    EXPECT_EQ(screen_attr(21, 30), c.colour);
    if (!c.row22.empty()) {
      EXPECT_EQ(screen_attr(22, 30), 10);
    }
    EXPECT_EQ(trimmed_row(23), std::string(23, ' ') + "DO YOU WISH TO PLAY AGAIN? <Y/n>");
    EXPECT_EQ(move_state.row_key, 'Q');
    ASSERT_EQ(file_exists("roravoro.scr"), c.table_row != 0);
    if (c.table_row) {
      std::string file = read_file("roravoro.scr");
      // Rows are 43 bytes and the row number is the bomb count: 3 bombs start at byte 86, with the
      // count at byte 127. The length 11 takes in the name's closing NUL.
      EXPECT_EQ(file.substr((c.table_row - 1) * 43, 11), std::string("Ada Player\0", 11));
      EXPECT_EQ(file[(c.table_row - 1) * 43 + 41], c.table_row);
    }
  }
}

TEST_F(EndOfGameTest, ClockInMinutesAndSeconds) {
  struct Case {
    int elapsed;
    int minutes, seconds;
  };
  // Minutes do not carry into hours: 6000 seconds stay 100 minutes.
  for (const Case& c :
       {Case{125, 2, 5}, Case{60, 1, 0}, Case{59, 0, 59}, Case{0, 0, 0}, Case{6000, 100, 0}}) {
    game_clock.start_time = pc.wiring.local_time().unix_seconds - c.elapsed;
    stop_clock();
    EXPECT_EQ(game_clock.minutes, c.minutes) << c.elapsed;
    EXPECT_EQ(game_clock.seconds, c.seconds) << c.elapsed;
  }
}

TEST_F(EndOfGameTest, CountMissed) {
  for (int on_bombs : {0, 3, 8}) {
    board_with_marks(on_bombs);
    EXPECT_EQ(count_missed(), 8 - on_bombs);
  }
}

TEST_F(EndOfGameTest, AnswersEnterIsYesOtherKeysIgnored) {
  // "N" keeps the marks and the clock; Enter after ignored keys confirms.
  board_with_marks(8);
  game_clock.start_time = pc.wiring.local_time().unix_seconds;
  type_at(1, "n");
  offer_blast();
  EXPECT_EQ(trimmed_row(21), "                     ENTER ROW LETTER/COLUMN NUMBER/SYMBOL,");
  EXPECT_EQ(board.marks[0][0], MARK_BOMB);
  // "z", "q" and "7" are ignored, Enter confirms and "N" declines another game. The clock ran on
  // through the earlier "n" at second 1, so nine more seconds make 10.
  type_at(now_seconds() + 9, "zq7\rN");
  offer_blast();
  EXPECT_EQ(trimmed_row(21), "                  CONGRATULATIONS!  YOU DESTROYED ALL 8 BOMBS");
  EXPECT_EQ(trimmed_row(22), "                       IN 0 MINUTE(S) AND 10 SECOND(S)!");
}

TEST_F(EndOfGameTest, BoomThenYesStartsAFreshGame) {
  open_screen(true);
  set_bombs({"A1", "B2", "C3", "D4", "E5", "F6", "G7", "H8"});
  draw_board_frame();
  board.marks[3][3] = MARK_BOMB;
  board.unmarked_count = 7;
  door_goto_xy(3, 15);
  door_putc('D');
  door_goto_xy(5, 15);
  door_putc('5');
  move_state.sel_row = 4;
  move_state.sel_col = 4;
  std::string boom_row;
  // The message is read before "y" is typed, because the new game clears it before expose_square
  // returns.
  pc.wiring.at(1 * testing_pc::kSecond, [&] {
    boom_row = trimmed_row(21);
    testing_pc::type_text("y");
  });
  type_at(2, " ");  // the start key of the next game
  expose_square();  // E5 holds a bomb
  EXPECT_EQ(boom_row, "                      BOOM!  YOU HAVE MADE A FATAL ERROR!");
  EXPECT_EQ(board.unmarked_count, 8);
  EXPECT_EQ(screen_char(4, 74), '8');
  EXPECT_EQ(screen_char(3, 15), ' ');
  EXPECT_EQ(screen_char(5, 15), ' ');
  EXPECT_EQ(testing_pc::screen_row(23), std::string(80, ' '));
  EXPECT_EQ(board.marks[3][3], MARK_NONE);
  // The clock starts anew at the start key, not at the "y" a second earlier.
  EXPECT_EQ(game_clock.start_time, pc.wiring.local_time().unix_seconds);
}

}  // namespace
}  // namespace game_test
