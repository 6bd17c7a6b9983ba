/*
 * Drives the move loop and the start of a game with typed keys on a virtual clock, then checks the
 * board record and the screen cells. A test draws a known board, schedules its keys and timed
 * screen reads, and only then calls game_loop or new_game, which work through that schedule; a Q
 * among the keys ends the loop. The square with zero-based row r and column c has its centre at
 * screen row 3 + 2r, column 26 + 4c, so B7 (1, 6) is at 5, 50.
 */
#include <string>

#include "game/board.h"
#include "game/board_screen.h"
#include "game/game_clock.h"
#include "game/game_io.h"
#include "game/move_state.h"
#include "game/moves.h"
#include "game/new_game.h"
#include "game_fixture.h"
#include "state/door_state.h"
#include "support/virtual_pc.h"

namespace game_test {
namespace {

using testing_pc::screen_attr;
using testing_pc::screen_char;

// Bombs on the diagonal A1 .. H8; the board screen drawn with the move prompt.
class MovesTest : public GameTest {
 protected:
  void start_board(bool colour) {
    open_screen(colour);
    // This also clears the marks and puts the counter back to 8, so it must come before the
    // drawing calls, and a test sets its own marks or counter only after start_board.
    set_bombs({"A1", "B2", "C3", "D4", "E5", "F6", "G7", "H8"});
    draw_board_frame();
    draw_covered_squares();
    show_unmarked_count();
    show_move_prompt();
  }
  // Types each group of keys one second after the one before, starting at second 1.
  void type_groups(std::initializer_list<const char*> groups) {
    double t = 1;
    // An empty group types nothing but still uses up its second, which leaves a quiet gap for a
    // screen read: in {"b7", "", "x"} the x comes at second 3.
    for (const char* g : groups) type_at(t++, g);
  }
};

TEST_F(MovesTest, RowColumnSymbolWithEchoes) {
  start_board(true);
  type_groups({"b7", "", "x", "", "q"});
  std::string echoes_mid, echoes_after;
  int echo_attr = 0;
  // The b7 came at second 1 and the x is due at second 3, so both echoes still stand here.
  pc.wiring.at(2 * testing_pc::kSecond + 1, [&] {
    echoes_mid = {char(screen_char(3, 15)), char(screen_char(5, 15))};
    echo_attr = screen_attr(3, 15);
  });
  pc.wiring.at(4 * testing_pc::kSecond + 1, [&] {
    echoes_after = {char(screen_char(3, 15)), char(screen_char(5, 15))};
  });
  game_loop();
  EXPECT_EQ(echoes_mid, "B7");
  EXPECT_EQ(echo_attr, 11);
  EXPECT_EQ(echoes_after, "  ");
  EXPECT_EQ(board.marks[1][6], MARK_BOMB);
  EXPECT_EQ(board.unmarked_count, 7);
  EXPECT_EQ(screen_char(4, 74), '7');
  EXPECT_EQ(screen_char(5, 50), 'X');  // B7: row 5, columns 49 to 51
}

TEST_F(MovesTest, KeysAStepDoesNotListAreIgnored) {
  start_board(false);
  // Row step: a digit, a symbol, an unknown letter and a cursor key. Column step: a digit out
  // of range, I and R (which act only at the row step). Symbol step: an unknown letter.
  type_groups({"9*Z", "", "A9IR", "1Z", "?", "Q"});
  pc.wiring.at(1 * testing_pc::kSecond, [] { testing_pc::type_scan(72); });
  // The A and the refused 9 both come at second 3; the read just after them finds the column step
  // still waiting for the 1 of second 4.
  char column_echo_after_9 = 0;
  pc.wiring.at(3 * testing_pc::kSecond + 1,
               [&] { column_echo_after_9 = char(screen_char(5, 15)); });
  game_loop();
  EXPECT_EQ(column_echo_after_9, ' ');
  EXPECT_EQ(board.marks[0][0], MARK_POSSIBLE);
  // A total of one shows that no ignored key became part of another move.
  int marked = 0;
  for (int r = 0; r < kBoardSize; ++r)
    for (int c = 0; c < kBoardSize; ++c) marked += board.marks[r][c] != MARK_NONE;
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(trimmed_row(2).substr(23, 1), "\xC9");  // still the board, no instructions
}

TEST_F(MovesTest, QAtEveryStepEndsTheLoopAndShowsTheTable) {
  for (const char* keys : {"Q", "aq", "a1q"}) {
    start_board(true);
    // Without a score file the table screen does not appear; 344 bytes are eight rows of 43.
    write_file("roravoro.scr", std::string(344, '\0'));
    // The clock runs on from pass to pass, so these keys are timed from now, not from zero.
    type_at(now_seconds() + 1, keys);
    type_at(now_seconds() + 2, " ");  // leaves the table screen
    game_loop();
    EXPECT_NE(testing_pc::screen_row(4).find("F A S T E S T    F R A G M A T O R S"),
              std::string::npos)
        << keys;
  }
}

TEST_F(MovesTest, InstructionsAndRedrawAtTheRowStep) {
  start_board(true);
  board.marks[2][3] = MARK_POSSIBLE;  // drawn only by a redraw
  // The instructions stay up from second 1 until the blank at second 3; leaving them draws the
  // board afresh, now with the mark set above.
  type_groups({"I", "", " ", "", "Q"});
  std::string instructions_row;
  pc.wiring.at(2 * testing_pc::kSecond, [&] { instructions_row = testing_pc::screen_row(3); });
  game_loop();
  EXPECT_NE(instructions_row.find("ZIDIVOZO! Instructions"), std::string::npos);
  EXPECT_EQ(screen_char(7, 38), '?');  // C4 after the redraw
}

TEST_F(MovesTest, SymbolsOnEachMark) {
  struct Case {
    uint8_t mark;
    void (*symbol)();
    uint8_t want_mark;
    int want_unmarked;
  };
  // On D5, which holds a count and no bomb; the counter starts at 5.
  const Case cases[] = {
      {MARK_NONE, mark_possible, MARK_POSSIBLE, 5}, {MARK_NONE, mark_bomb, MARK_BOMB, 4},
      {MARK_NONE, expose_square, MARK_EXPOSED, 5},  {MARK_NONE, erase_mark, MARK_NONE, 5},
      {MARK_POSSIBLE, mark_bomb, MARK_BOMB, 4},     {MARK_POSSIBLE, expose_square, MARK_EXPOSED, 5},
      {MARK_POSSIBLE, erase_mark, MARK_NONE, 5},    {MARK_BOMB, mark_possible, MARK_BOMB, 5},
      {MARK_BOMB, mark_bomb, MARK_BOMB, 5},         {MARK_BOMB, expose_square, MARK_BOMB, 5},
      {MARK_BOMB, erase_mark, MARK_NONE, 6},        {MARK_EXPOSED, mark_possible, MARK_EXPOSED, 5},
      {MARK_EXPOSED, mark_bomb, MARK_EXPOSED, 5},   {MARK_EXPOSED, expose_square, MARK_EXPOSED, 5},
      {MARK_EXPOSED, erase_mark, MARK_EXPOSED, 5},
  };
  // The cases pin three rules: an exposed square never changes, an X gives way only to an erase,
  // and the counter moves only when an X is put down (5 to 4) or erased (5 to 6).
  for (const Case& c : cases) {
    start_board(true);
    move_state.sel_row = 3;
    move_state.sel_col = 4;
    board.marks[3][4] = c.mark;
    board.unmarked_count = 5;
    // start_board drew an 8; without this, a symbol that leaves the counter alone would leave the
    // 8 on the screen.
    show_unmarked_count();
    c.symbol();
    EXPECT_EQ(board.marks[3][4], c.want_mark) << "mark " << c.mark;
    EXPECT_EQ(board.unmarked_count, c.want_unmarked) << "mark " << c.mark;
    EXPECT_EQ(screen_char(4, 74), '0' + c.want_unmarked);
  }
}

TEST_F(MovesTest, ExposeOnAnXSquareOnlyWipesTheEchoes) {
  start_board(true);
  board.marks[4][2] = MARK_BOMB;
  draw_bomb_mark(4, 2);
  board.unmarked_count = 7;
  // The first E is the row letter and the last one the expose symbol; the current step decides
  // which.
  type_groups({"E3E", "Q"});
  game_loop();
  EXPECT_EQ(board.marks[4][2], MARK_BOMB);
  EXPECT_EQ(screen_char(11, 34), 'X');
  EXPECT_EQ(screen_char(3, 15), ' ');
  EXPECT_EQ(screen_char(5, 15), ' ');
}

TEST_F(MovesTest, EightMarksBringTheBlastQuestion) {
  start_board(true);
  // Eight X marks, none of them on a bomb; the question comes with the eighth.
  type_groups({"A2XA3X", "A4XA5X", "A6XA7X", "A8XB1X", "", "N", "C3?", "", "n", "A2*", "Q"});
  // The eighth X, at second 4, brings the counter to 0. After the N, the '?' on C3 only brings the
  // question back, while the '*' on A2 still erases, which lifts the counter to 1.
  std::string question_21, question_22, prompt_after_no, after_second;
  pc.wiring.at(5 * testing_pc::kSecond, [&] {
    question_21 = trimmed_row(21);
    question_22 = trimmed_row(22);
  });
  pc.wiring.at(6 * testing_pc::kSecond + 1, [&] { prompt_after_no = trimmed_row(21); });
  pc.wiring.at(8 * testing_pc::kSecond, [&] { after_second = trimmed_row(22); });
  game_loop();
  EXPECT_EQ(question_21, "                       YOU HAVE MARKED 8 BOMB LOCATIONS!");
  EXPECT_EQ(question_22, std::string(23, ' ') + "ARE YOU READY TO ZIDIVOZO? <Y/n>");
  EXPECT_EQ(prompt_after_no, "                     ENTER ROW LETTER/COLUMN NUMBER/SYMBOL,");
  EXPECT_EQ(after_second, std::string(23, ' ') + "ARE YOU READY TO ZIDIVOZO? <Y/n>");
  EXPECT_EQ(board.marks[2][2], MARK_NONE);  // the '?' was not carried out
  EXPECT_EQ(board.marks[0][1], MARK_NONE);  // erased after the second question
  EXPECT_EQ(board.unmarked_count, 1);
  EXPECT_EQ(screen_char(4, 74), '1');
  EXPECT_EQ(screen_attr(3, 30), 0x57);  // A2 covered again
}

TEST_F(MovesTest, NewGameStartsTheClockAtTheStartKey) {
  open_screen(true);
  draw_board_frame();
  type_at(30, "x");
  // Taken before the wait, so the check below shows that the 30 seconds at the start prompt are
  // not counted as playing time.
  const int64_t t0 = pc.wiring.local_time().unix_seconds;
  new_game();
  EXPECT_EQ(game_clock.start_time, t0 + 30);
  EXPECT_EQ(screen_char(4, 74), '8');
  EXPECT_EQ(trimmed_row(21), "                     ENTER ROW LETTER/COLUMN NUMBER/SYMBOL,");
  EXPECT_EQ(trimmed_row(22),
            "           press 'I' for instructions, 'R' to redraw, or 'Q' to quit!");
  EXPECT_EQ(testing_pc::screen_row(23), std::string(80, ' '));
  // new_game picks the squares itself, so the bombs are counted; two placed on one square would
  // give 7.
  int bombs = 0;
  for (int r = 0; r < kBoardSize; ++r)
    for (int c = 0; c < kBoardSize; ++c) {
      bombs += board.squares[r][c] == BOMB;
      EXPECT_EQ(board.marks[r][c], MARK_NONE);
    }
  EXPECT_EQ(bombs, 8);
}

TEST_F(MovesTest, StartPromptWaitsForAKey) {
  open_screen(true);
  draw_board_frame();
  std::string start_21, start_22;
  int start_attr = 0;
  // The key is typed by the same callback that reads the screen, so the prompt cannot be gone
  // before it is read.
  pc.wiring.at(10 * testing_pc::kSecond, [&] {
    start_21 = trimmed_row(21);
    start_22 = trimmed_row(22);
    // Column 28 is the P of PRESS, after 27 blanks.
    start_attr = screen_attr(21, 28);
    testing_pc::type_char(' ');
  });
  new_game();
  EXPECT_EQ(start_21, "                           PRESS ANY KEY TO START THE");
  EXPECT_EQ(start_22, "                         TIME CLOCK AND BEGIN THE GAME!");
  EXPECT_EQ(start_attr, 10);
}

}  // namespace
}  // namespace game_test
