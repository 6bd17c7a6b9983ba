// What the door's output operations put on the local screen.
#include <gtest/gtest.h>

#include <string>

#include "state/door_state.h"
#include "support/local_run.h"
#include "term/output.h"
#include "term/scroll_region.h"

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

TEST_F(Output, GotoXyPlacesOnlyInsideTheScreen) {
  local_region_full();  // rows 24 and 25 as the status line's drawing reaches them
  struct {
    int row, col;
    bool placed;
  } cases[] = {{0, 1, false},  {26, 1, false}, {1, 0, false},  {1, 81, false},
               {-3, 5, false}, {25, 80, true}, {25, 1, true},  {1, 80, true},
               {24, 79, true}, {1, 1, true},   {12, 34, true}, {9, 8, true}};
  for (auto c : cases) {
    local_goto(7, 7);
    door_goto_xy(c.row, c.col);
    EXPECT_EQ(local_cursor_row(), c.placed ? c.row : 7) << c.row << "," << c.col;
    EXPECT_EQ(local_cursor_col(), c.placed ? c.col : 7) << c.row << "," << c.col;
  }
}

TEST_F(Output, WithoutAnsiCursorAndClearingWriteNothing) {
  door_state.ansi_on = 0;
  local_goto(3, 1);
  door_puts("left alone");
  local_goto(3, 1);
  door_goto_xy(12, 34);
  door_clear_eol();
  door_clear_line(3);
  EXPECT_EQ(screen_row(3).substr(0, 11), "left alone ");
  EXPECT_EQ(local_cursor_row(), 3);
  EXPECT_EQ(local_cursor_col(), 1);
}

TEST_F(Output, ClearToEndOfLineBlanksFromTheCursorOn) {
  door_puts("keep this");
  local_goto(1, 5);
  door_clear_eol();
  EXPECT_EQ(screen_row(1), "keep" + std::string(76, ' '));
  EXPECT_EQ(local_cursor_col(), 5);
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

// Each colour's sequence, as the console takes it, gives the PC attribute of that colour; the
// door's own writes take the colour number itself (16 is black on blue locally).
TEST_F(Output, EveryColourReachesTheScreen) {
  door_state.color_on = 1;
  // In this order each sequence follows the one before it: colour 1 keeps the reset of colour 0.
  const uint8_t console_attribute[17] = {0x07, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                         0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x70};
  for (int16_t colour = 0; colour <= 16; ++colour) {
    local_goto(colour + 1, 1);
    door_set_color(colour);
    door_puts("d");
    door_puts_ansi("c");
    EXPECT_EQ(screen_attr(colour + 1, 1), colour) << colour;
    EXPECT_EQ(screen_attr(colour + 1, 2), console_attribute[colour]) << colour;
  }
  // Blue resets nothing: after a bright colour the caller's blue stays bright.
  local_goto(20, 1);
  door_set_color(14);
  door_set_color(1);
  door_puts_ansi("c");
  EXPECT_EQ(screen_attr(20, 1), 0x09);
}

TEST_F(Output, WithoutColourEveryColourIsSevenAndNothingIsWritten) {
  door_state.color_on = 0;
  local_set_attr(0x1E);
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
