#include "game/board_screen.h"

#include "game/board.h"
#include "game/game_io.h"
#include "game/run_control.h"
#include "state/door_state.h"
#include "term/output.h"

namespace {

// Rows 1 to 9 and 11 to 20 of the frame; row 10 carries the game's name in its own colour.
const char* const kFrameTop[] = {
    "                         1   2   3   4   5   6   7   8\r\n",
    "                       "
    "\xC9\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCB\xCD\xCD"
    "\xCD\xCB\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xBB\r\n",
    "         ROW:        A \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA A      "
    "UNMARKED\r\n",
    "                       "
    "\xCC\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD"
    "\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xB9          BOMBS:\r\n",
    "      COLUMN:        B \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA B\r\n",
    "                       "
    "\xCC\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD"
    "\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xB9\r\n",
    "                     C \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA C\r\n",
    "                       "
    "\xCC\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD"
    "\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xB9\r\n",
    "  \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB      D \xBA   \xBA   \xBA   \xBA   "
    "\xBA   \xBA   \xBA   \xBA   \xBA D      "
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r\n",
};
const char* const kFrameBottom[] = {
    "  \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC      E \xBA   \xBA   \xBA   \xBA   "
    "\xBA   \xBA   \xBA   \xBA   \xBA E      "
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC\r\n",
    "                       "
    "\xCC\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD"
    "\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xB9\r\n",
    "                     F \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA F\r\n",
    "                       "
    "\xCC\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD"
    "\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xB9\r\n",
    "                     G \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA G\r\n",
    "                       "
    "\xCC\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD"
    "\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xB9\r\n",
    "       SYMBOLS       H \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA   \xBA H       "
    "SYMBOLS\r\n",
    "       ~~~~~~~         "
    "\xC8\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCA\xCD\xCD"
    "\xCD\xCA\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xBC         ~~~~~~~\r\n",
    "  <?> Possible Bomb      1   2   3   4   5   6   7   8      <E> Expose Square\r\n",
    "  <X> Actual Bomb                                           <*> Erase Symbols\r\n",
};

const char kCoveredWide[] = "\x1B[0;45m   \x1B[0m";  // three blanks on magenta
constexpr uint8_t kCoveredGlyph = 254;               // small square

// An exposed square with colour, three columns from its left edge, by content 0 and '1'..'8';
// and the one-column form the redraw writes at the centre.
const char* const kExposedWide[9] = {
    "\x1B[0m   \x1B[0m",      "\x1B[0;1;34m 1 \x1B[0m", "\x1B[0;1;32m 2 \x1B[0m",
    "\x1B[0;1;33m 3 \x1B[0m", "\x1B[0;1;35m 4 \x1B[0m", "\x1B[0;1;36m 5 \x1B[0m",
    "\x1B[0;37m 6 \x1B[0m",   "\x1B[0;33m 7 \x1B[0m",   "\x1B[0;1;37m 8 \x1B[0m",
};
const char* const kExposedNarrow[9] = {
    nullptr,
    "\x1B[0;1;34m"
    "1\x1B[0m",
    "\x1B[0;1;32m"
    "2\x1B[0m",
    "\x1B[0;1;33m"
    "3\x1B[0m",
    "\x1B[0;1;35m"
    "4\x1B[0m",
    "\x1B[0;1;36m"
    "5\x1B[0m",
    "\x1B[0;37m"
    "6\x1B[0m",
    "\x1B[0;33m"
    "7\x1B[0m",
    "\x1B[0;1;37m"
    "8\x1B[0m",
};
const char kBombWide[] = "\x1B[0;1;31m \xEB \x1B[0m";
const char kBombNarrow[] = "\x1B[0;1;31m\xEB\x1B[0m";
const char kPossibleWide[] = "\x1B[1;35;45m ? \x1B[0m";
const char kBombMarkWide[] = "\x1B[1;31m X \x1B[0m";

bool with_colour() {
  return door_state.color_on != 0;
}

// 0 for an empty square, 1 to 8 for a count.
int count_of(uint8_t content) {
  return content >= '1' && content <= '8' ? content - '0' : 0;
}

}  // namespace

void draw_board_frame() {
  check_must_end();
  door_clear_screen();
  door_set_color(15);
  for (const char* row : kFrameTop) door_puts(row);
  door_puts("  \xBA ");
  door_set_color(12);
  door_puts("ZIDIVOZO!");
  door_set_color(15);
  door_puts(
      " \xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE"
      "\xCD"
      "\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xB9 ");
  door_set_color(12);
  door_puts("ZIDIVOZO!");
  door_set_color(15);
  door_puts(" \xBA\r\n");
  for (const char* row : kFrameBottom) door_puts(row);
}

namespace {

// A covered square in the colour already set.
void put_covered_square(int r, int c) {
  if (with_colour()) {
    door_goto_xy(square_row(r), square_left(c));
    door_puts_ansi(kCoveredWide);
  } else {
    door_goto_xy(square_row(r), square_centre(c));
    door_putc(kCoveredGlyph);
  }
}

}  // namespace

void draw_covered_squares() {
  check_must_end();
  door_set_color(15);
  for (int r = 0; r < kBoardSize; ++r)
    for (int c = 0; c < kBoardSize; ++c) put_covered_square(r, c);
}

void show_unmarked_count() {
  check_must_end();
  door_set_color(12);
  door_goto_xy(4, 74);
  show_formatted("%d", board.unmarked_count);
}

void draw_exposed_square(int r, int c) {
  uint8_t content = board.squares[r][c];
  door_set_color(15);
  if (with_colour()) {
    door_goto_xy(square_row(r), square_left(c));
    door_puts_ansi(content == BOMB ? kBombWide : kExposedWide[count_of(content)]);
  } else {
    door_goto_xy(square_row(r), square_centre(c));
    door_putc(content == 0 ? ' ' : content);
  }
}

void draw_possible_mark(int r, int c) {
  // Placed, the plain '?' is three columns wide like the coloured one; the redraw writes one.
  if (with_colour()) {
    door_goto_xy(square_row(r), square_left(c));
    door_puts_ansi(kPossibleWide);
  } else {
    door_set_color(15);
    door_goto_xy(square_row(r), square_left(c));
    door_puts(" ? ");
  }
}

void draw_bomb_mark(int r, int c) {
  door_set_color(12);
  if (with_colour()) {
    door_goto_xy(square_row(r), square_left(c));
    door_puts(" X ");
  } else {
    door_goto_xy(square_row(r), square_centre(c));
    door_putc('X');
  }
}

void draw_covered_square(int r, int c) {
  door_set_color(15);
  put_covered_square(r, c);
}

namespace {

void redraw_square(int r, int c) {
  uint8_t mark = board.marks[r][c];
  uint8_t content = board.squares[r][c];
  if (with_colour()) {
    const char* text = nullptr;
    bool wide = true;
    if (mark == MARK_NONE) {
      text = kCoveredWide;
    } else if (mark == MARK_BOMB) {
      text = kBombMarkWide;
    } else if (mark == MARK_POSSIBLE) {
      text = kPossibleWide;
    } else if (mark == MARK_EXPOSED) {
      // An exposed empty square keeps the frame's blank.
      text = content == BOMB ? kBombNarrow : kExposedNarrow[count_of(content)];
      wide = false;
    }
    if (!text) return;
    door_goto_xy(square_row(r), wide ? square_left(c) : square_centre(c));
    door_puts_ansi(text);
  } else {
    uint8_t glyph = kCoveredGlyph;
    if (mark == MARK_BOMB || mark == MARK_POSSIBLE) glyph = mark;
    if (mark == MARK_EXPOSED) glyph = content == 0 ? ' ' : content;
    door_goto_xy(square_row(r), square_centre(c));
    door_putc(glyph);
  }
}

}  // namespace

void redraw_board() {
  check_must_end();
  door_clear_screen();
  draw_board_frame();
  door_set_color(15);
  for (int r = 0; r < kBoardSize; ++r)
    for (int c = 0; c < kBoardSize; ++c) redraw_square(r, c);
  show_unmarked_count();
  show_move_prompt();
}

void show_move_prompt() {
  check_must_end();
  door_clear_line(21);
  door_clear_line(22);
  door_set_color(13);
  door_goto_xy(21, 1);
  door_puts("                     ENTER ROW LETTER/COLUMN NUMBER/SYMBOL,\r\n");
  door_puts("           press 'I' for instructions, 'R' to redraw, or 'Q' to quit!");
}

void show_start_prompt() {
  check_must_end();
  door_clear_line(21);
  door_clear_line(22);
  door_clear_line(23);
  door_set_color(10);
  door_goto_xy(21, 1);
  door_puts("                           PRESS ANY KEY TO START THE\r\n");
  door_puts("                         TIME CLOCK AND BEGIN THE GAME!");
  door_goto_xy(24, 80);
}
