/*
 * Draws the board on a virtual PC's screen and compares characters and colour attributes with the
 * expected cells. A test opens a colour or a plain screen, sets the shared board where the drawing
 * depends on it, calls the drawing functions and reads the screen back. Screen rows and columns
 * count from 1, board indexes from 0: square (r, c) has its centre at row 3 + 2r, column 26 + 4c.
 */
#include <string>
#include <vector>

#include "game/board.h"
#include "game/board_screen.h"
#include "game_fixture.h"
#include "state/door_state.h"
#include "support/virtual_pc.h"
#include "term/output.h"

namespace game_test {
namespace {

using testing_pc::screen_attr;
using testing_pc::screen_char;

using BoardScreenTest = GameTest;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Characters and attributes of n cells from (row, col).
struct Cells {
  // chars[i] and attrs[i] belong to the same cell. The cast to char lets bytes above 127, such as
  // \xEB, match the string literals.
  std::string chars;
  std::vector<int> attrs;
};
Cells cells(int row, int col, int n) {
  Cells c;
  for (int i = 0; i < n; ++i) {
    c.chars += static_cast<char>(screen_char(row, col + i));
    c.attrs.push_back(screen_attr(row, col + i));
  }
  return c;
}

TEST_F(BoardScreenTest, FrameRowsAndColours) {
  // The frame's characters must be the same in both forms; only the attributes may differ.
  for (bool colour : {true, false}) {
    open_screen(colour);
    draw_board_frame();
    const std::string bar = "\xBA   ";
    EXPECT_EQ(trimmed_row(1), std::string(25, ' ') + "1   2   3   4   5   6   7   8");
    // Seven squares end in a junction and the eighth in the corner, so the frame runs from column
    // 24 to column 56.
    EXPECT_EQ(trimmed_row(2),
              std::string(23, ' ') + "\xC9" + repeat("\xCD\xCD\xCD\xCB", 7) + "\xCD\xCD\xCD\xBB");
    EXPECT_EQ(trimmed_row(3), "         ROW:        A " + repeat(bar, 8) + "\xBA A      UNMARKED");
    EXPECT_EQ(trimmed_row(4), std::string(23, ' ') + "\xCC" + repeat("\xCD\xCD\xCD\xCE", 7) +
                                  "\xCD\xCD\xCD\xB9          BOMBS:");
    EXPECT_EQ(trimmed_row(10), "  \xBA ZIDIVOZO! \xCC" + repeat("\xCD", 8) +
                                   repeat("\xCE\xCD\xCD\xCD", 8) + "\xCE" + repeat("\xCD", 8) +
                                   "\xB9 ZIDIVOZO! \xBA");
    EXPECT_EQ(trimmed_row(17), "       SYMBOLS       H " + repeat(bar, 8) + "\xBA H       SYMBOLS");
    EXPECT_EQ(trimmed_row(18), "       ~~~~~~~         \xC8" + repeat("\xCD\xCD\xCD\xCA", 7) +
                                   "\xCD\xCD\xCD\xBC         ~~~~~~~");
    EXPECT_EQ(trimmed_row(19),
              "  <?> Possible Bomb      1   2   3   4   5   6   7   8      <E> Expose Square");
    EXPECT_EQ(trimmed_row(20), "  <X> Actual Bomb" + std::string(43, ' ') + "<*> Erase Symbols");
    // The game's name stands out from the frame only when the caller takes colour.
    EXPECT_EQ(screen_attr(10, 5), colour ? 12 : 7);
    // Column 67 is the first letter of the right-hand name, as column 5 is of the left; column 15
    // below is a frame junction.
    EXPECT_EQ(screen_attr(10, 67), colour ? 12 : 7);
    EXPECT_EQ(screen_attr(10, 15), colour ? 15 : 7);
    // The frame ends at row 20. Row 21 belongs to the prompt, which redraw_board() writes and
    // draw_board_frame() must not.
    EXPECT_EQ(testing_pc::screen_row(21), std::string(80, ' '));
  }
}

TEST_F(BoardScreenTest, SquareRenderings) {
  // Square C3: screen row 7, left column 33, centre 34.
  constexpr int kRow = 7, kLeft = 33, kCentre = 34;
  struct Case {
    const char* what;
    bool colour;
    uint8_t content;
    // Takes the board's row and column from 0, so C3 is (2, 2).
    void (*draw)(int, int);
    int col;
    std::string chars;  // from col; in plain forms the cells around stay as they were
    std::vector<int> attrs;
  };
  // An attribute is background * 16 + foreground: 0x57 is 7 on background 5, and 0x5D is 13 on the
  // same background. Plain forms use 7 throughout.
  const Case cases[] = {
      {"covered", true, 0, draw_covered_square, kLeft, "   ", {0x57, 0x57, 0x57}},
      {"exposed empty", true, 0, draw_exposed_square, kLeft, "   ", {7, 7, 7}},
      {"exposed bomb", true, BOMB, draw_exposed_square, kLeft, " \xEB ", {12, 12, 12}},
      {"exposed 1", true, '1', draw_exposed_square, kLeft, " 1 ", {9, 9, 9}},
      {"exposed 2", true, '2', draw_exposed_square, kLeft, " 2 ", {10, 10, 10}},
      {"exposed 3", true, '3', draw_exposed_square, kLeft, " 3 ", {14, 14, 14}},
      {"exposed 4", true, '4', draw_exposed_square, kLeft, " 4 ", {13, 13, 13}},
      {"exposed 5", true, '5', draw_exposed_square, kLeft, " 5 ", {11, 11, 11}},
      {"exposed 6", true, '6', draw_exposed_square, kLeft, " 6 ", {7, 7, 7}},
      {"exposed 7", true, '7', draw_exposed_square, kLeft, " 7 ", {6, 6, 6}},
      {"exposed 8", true, '8', draw_exposed_square, kLeft, " 8 ", {15, 15, 15}},
      {"possible mark", true, 0, draw_possible_mark, kLeft, " ? ", {0x5D, 0x5D, 0x5D}},
      {"bomb mark", true, 0, draw_bomb_mark, kLeft, " X ", {12, 12, 12}},
      {"covered, plain", false, 0, draw_covered_square, kCentre, "\xFE", {7}},
      {"exposed empty, plain", false, 0, draw_exposed_square, kCentre, " ", {7}},
      {"exposed bomb, plain", false, BOMB, draw_exposed_square, kCentre, "\xEB", {7}},
      {"exposed 5, plain", false, '5', draw_exposed_square, kCentre, "5", {7}},
      {"possible mark, plain, placed three wide",
       false,
       0,
       draw_possible_mark,
       kLeft,
       " ? ",
       {7, 7, 7}},
      {"bomb mark, plain", false, 0, draw_bomb_mark, kCentre, "X", {7}},
  };
  for (const Case& c : cases) {
    open_screen(c.colour);
    draw_board_frame();
    // Fills the three cells with a character that no case draws, so a cell the drawing left alone
    // shows up as #.
    door_goto_xy(kRow, kLeft);
    door_puts("###");
    // draw_exposed_square() gets only the position, so what it should show has to be on the board
    // first.
    board.squares[2][2] = c.content;
    c.draw(2, 2);
    Cells got = cells(kRow, c.col, static_cast<int>(c.chars.size()));
    EXPECT_EQ(got.chars, c.chars) << c.what;
    EXPECT_EQ(got.attrs, c.attrs) << c.what;
    // A plain square is one character at the centre, and its neighbours must keep their #. The
    // plain possible mark starts at kLeft and covers all three cells, so it is left out here.
    if (!c.colour && c.col == kCentre) {
      EXPECT_EQ(screen_char(kRow, kLeft), '#') << c.what;
      EXPECT_EQ(screen_char(kRow, kLeft + 2), '#') << c.what;
    }
  }
}

TEST_F(BoardScreenTest, RedrawReproducesTheGameInBothForms) {
  for (bool colour : {true, false}) {
    open_screen(colour);
    // The bombs lie on the diagonal, which gives A2 two neighbouring bombs and H1 none.
    set_bombs({"A1", "B2", "C3", "D4", "E5", "F6", "G7", "H8"});
    draw_board_frame();
    draw_covered_squares();
    // A few squares in every state: X, ?, exposed with a count, exposed empty, covered.
    board.marks[0][0] = MARK_BOMB;
    // Each mark is stored as well as drawn: the drawing makes the picture to compare with, and the
    // stored mark is what a redraw has to go by.
    draw_bomb_mark(0, 0);
    board.marks[1][0] = MARK_POSSIBLE;
    draw_possible_mark(1, 0);
    board.marks[0][1] = MARK_EXPOSED;  // A2 touches A1 and B2
    draw_exposed_square(0, 1);
    board.marks[7][0] = MARK_EXPOSED;  // H1 touches no bomb
    draw_exposed_square(7, 0);
    // Eight bombs less the one X on A1; the ? on B1 does not lower the count.
    board.unmarked_count = 7;
    show_unmarked_count();
    std::vector<std::string> before;
    // Row 21 is left out because the redraw adds the prompt there; before[0] holds row 1.
    for (int row = 1; row <= 20; ++row) before.push_back(testing_pc::screen_row(row));

    redraw_board();
    for (int row = 1; row <= 20; ++row)
      EXPECT_EQ(testing_pc::screen_row(row), before[row - 1])
          << "row " << row << " colour " << colour;
    // The exposed '2' comes back as one coloured character at the centre.
    if (colour) {
      // A2's centre is column 26 + 4 = 30, and 10 is the colour of a 2.
      EXPECT_EQ(screen_attr(3, 30), 10);
    }
    // "BOMBS:" ends at column 72, so the digit stands at 74 after one space.
    EXPECT_EQ(screen_char(4, 74), '7');
    EXPECT_EQ(trimmed_row(21), "                     ENTER ROW LETTER/COLUMN NUMBER/SYMBOL,");
  }
}

TEST_F(BoardScreenTest, CounterChangesInPlace) {
  open_screen(true);
  draw_board_frame();
  // The frame is not drawn again between the counts, so each digit has to replace the last one in
  // its cell and leave the next cell blank.
  for (int16_t n : {8, 3, 0}) {
    board.unmarked_count = n;
    show_unmarked_count();
    EXPECT_EQ(screen_char(4, 74), '0' + n);
    EXPECT_EQ(screen_attr(4, 74), 12);
    EXPECT_EQ(screen_char(4, 75), ' ');
  }
}

}  // namespace
}  // namespace game_test
