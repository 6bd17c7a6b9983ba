// What the door's output operations put on the local screen.
#include <gtest/gtest.h>

#include <string>

#include "state/door_state.h"
#include "support/local_run.h"
#include "term/output.h"

namespace {

using testing_pc::screen_attr;
using testing_pc::screen_char;
using testing_pc::screen_row;

class Output : public testing_pc::LocalRun {
 protected:
  void SetUp() override {
    LocalRun::SetUp();
    local_goto(1, 1);
  }
};

TEST_F(Output, GotoXyOutsideTheScreenWritesNothing) {
  local_goto(7, 7);
  struct {
    int row, col;
  } outside[] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-3, 5}};
  for (auto p : outside) {
    door_goto_xy(p.row, p.col);
    EXPECT_EQ(local_cursor_row(), 7) << p.row << "," << p.col;
    EXPECT_EQ(local_cursor_col(), 7) << p.row << "," << p.col;
  }
  door_goto_xy(12, 34);
  EXPECT_EQ(local_cursor_row(), 12);
  EXPECT_EQ(local_cursor_col(), 34);
}

TEST_F(Output, GotoXyNeedsAnsiOn) {
  door_state.ansi_on = 0;
  door_goto_xy(12, 34);
  EXPECT_EQ(local_cursor_row(), 1);
  door_clear_line(1);
  door_clear_eol();
  EXPECT_EQ(local_cursor_col(), 1);
}

TEST_F(Output, SetColorTakesOutOfRangeAsSevenAndZeroAsZero) {
  door_state.color_on = 1;
  struct {
    int16_t asked;
    uint8_t attribute;
  } cases[] = {{17, 7}, {-1, 7}, {0, 0}, {12, 12}, {16, 16}};
  for (auto c : cases) {
    door_set_color(c.asked);
    EXPECT_EQ(local_get_attr(), c.attribute) << c.asked;
  }
}

TEST_F(Output, WithoutColourEveryColourIsSevenAndNothingIsWritten) {
  door_state.color_on = 0;
  door_set_color(12);
  EXPECT_EQ(local_get_attr(), 7);
  EXPECT_EQ(local_cursor_col(), 1);
}

TEST_F(Output, TextGoesOutInTheColourSet) {
  door_state.color_on = 1;
  door_set_color(14);
  door_puts("Hi");
  EXPECT_EQ(screen_char(1, 1), 'H');
  EXPECT_EQ(screen_attr(1, 2), 14);
  EXPECT_EQ(local_cursor_col(), 3);
}

TEST_F(Output, ConsoleColourCarriesOverToBiosWrites) {
  door_puts_ansi("\x1b[1;33mY");
  door_puts("z");
  EXPECT_EQ(screen_attr(1, 1), 14);
  EXPECT_EQ(screen_attr(1, 2), 14) << "the console's attribute became the local one";
}

TEST_F(Output, DisplayOffWritesNothingLocally) {
  door_state.display_on = 0;
  door_state.color_on = 1;
  door_puts("abc");
  door_puts_ansi("\x1b[5;5Hdef");
  door_putc('g');
  door_newline();
  EXPECT_EQ(screen_row(1), std::string(80, ' '));
  EXPECT_EQ(local_cursor_row(), 1);
  EXPECT_EQ(local_cursor_col(), 1);
}

TEST_F(Output, EscapeThroughPutsShowsTheGlyphThroughPutsAnsiIsInterpreted) {
  door_puts("\x1b[5;9HX");
  EXPECT_EQ(screen_row(1).substr(0, 7), std::string("\x1b[5;9HX"));
  door_puts_ansi("\x1b[5;9HX");
  EXPECT_EQ(screen_char(5, 9), 'X');
  EXPECT_EQ(local_cursor_row(), 5);
  EXPECT_EQ(local_cursor_col(), 10);
}

TEST_F(Output, ClearScreenWithAndWithoutAnsiClearsTheRegion) {
  for (uint16_t ansi : {1, 0}) {
    door_state.ansi_on = ansi;
    local_goto(3, 3);
    door_puts("junk");
    door_clear_screen();
    EXPECT_EQ(screen_row(3), std::string(80, ' ')) << ansi;
  }
}

TEST_F(Output, ClearScreenDoesNothingOnceTheRunMustEnd) {
  door_puts("keep");
  door_state.must_end = 1;
  door_clear_screen();
  EXPECT_EQ(screen_row(1).substr(0, 4), "keep");
}

TEST_F(Output, ClearLineBlanksOneRowFromColumnOne) {
  local_goto(4, 1);
  door_puts("first row text");
  local_goto(5, 1);
  door_puts("second");
  door_clear_line(4);
  EXPECT_EQ(screen_row(4), std::string(80, ' '));
  EXPECT_EQ(screen_row(5).substr(0, 6), "second");
}

TEST_F(Output, BackspaceErasesCharacters) {
  door_puts("abcd");
  door_backspace(2);
  EXPECT_EQ(screen_row(1).substr(0, 4), "ab  ");
  EXPECT_EQ(local_cursor_col(), 3);
}

TEST_F(Output, LocalPutsSendsControlAndHighCharactersToTheTeletype) {
  local_set_attr(0x1E);
  local_puts(
      "a\xDB"
      "b");
  EXPECT_EQ(screen_char(1, 2), 0xDB);
  EXPECT_EQ(screen_attr(1, 1), 0x1E);
  EXPECT_EQ(screen_attr(1, 2), 7) << "the teletype keeps the cell's attribute";
  EXPECT_EQ(screen_attr(1, 3), 0x1E);
}

}  // namespace
