// What the door's output operations put on the local screen and send to the caller, on a remote
// run with a scripted modem behind a UART at COM1.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/uart.h"
#include "pc/wait.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_setup.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "support/scripted_modem.h"
#include "support/virtual_pc.h"
#include "term/local_cursor.h"
#include "term/output.h"
#include "term/scroll_region.h"
#include "term/upcalls.h"

namespace {

using testing_pc::screen_attr;
using testing_pc::screen_char;
using testing_pc::screen_row;

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_pc::reset_door_records();
    term_attach();
    door_state.display_on = 1;
    door_state.ansi_on = 1;
    std::strcpy(door_state.connect_text, "14400");
    std::strcpy(door_state.dte_text, "38400");
    door_state.com_number = 1;
    local_set_attr(7);
    pc::uart_install(0x3F8, 4, pc::UartChip::i16550a, &modem);
    com_open(1);
    ASSERT_EQ(com_port.port_open, 1);
    to_caller();
    local_goto(1, 1);
  }
  void TearDown() override {
    door_state.must_end = 1;  // no drain of what a test left queued
    if (com_port.hooks_installed) com_close();
  }
  // What the caller received since the last look, once the UART has sent what waits.
  std::string to_caller() {
    for (int i = 0; i < 20; ++i) pc::idle();
    std::string got = modem.sent_since(seen_);
    seen_ = modem.sent().size();
    return got;
  }

  testing_pc::VirtualPc machine;
  testing_pc::ScriptedModem modem;
  size_t seen_ = 0;
};

TEST_F(Output, GotoXyPlacesOnlyInsideTheScreen) {
  local_region_full();  // rows 24 and 25 as the status line's drawing reaches them
  struct {
    int row, col;
    bool placed;
    const char* sent;
  } cases[] = {{0, 1, false, ""},
               {26, 1, false, ""},
               {1, 0, false, ""},
               {1, 81, false, ""},
               {-3, 5, false, ""},
               {25, 81, false, ""},
               {25, 80, true, "\x1b[25;80H"},
               {25, 1, true, "\x1b[25;1H"},
               {1, 80, true, "\x1b[1;80H"},
               {24, 79, true, "\x1b[24;79H"},
               {1, 1, true, "\x1b[1;1H"},
               {12, 34, true, "\x1b[12;34H"},
               {9, 8, true, "\x1b[9;8H"}};
  for (auto c : cases) {
    local_goto(7, 7);
    door_goto_xy(c.row, c.col);
    EXPECT_EQ(local_cursor_row(), c.placed ? c.row : 7) << c.row << "," << c.col;
    EXPECT_EQ(local_cursor_col(), c.placed ? c.col : 7) << c.row << "," << c.col;
    EXPECT_EQ(to_caller(), c.sent) << c.row << "," << c.col;
  }
}

TEST_F(Output, WithoutAnsiCursorAndClearingWriteNothing) {
  door_state.ansi_on = 0;
  local_goto(3, 1);
  door_puts("left alone");
  EXPECT_EQ(to_caller(), "left alone");
  local_goto(3, 1);
  door_goto_xy(12, 34);
  door_clear_eol();
  door_clear_line(3);
  EXPECT_EQ(to_caller(), "");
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
// door's own writes take the colour number itself (16 is black on blue locally). The caller gets
// the sequence of the colour, then the text.
TEST_F(Output, EveryColourReachesTheScreen) {
  door_state.color_on = 1;
  // In this order each sequence follows the one before it: colour 1 keeps the reset of colour 0.
  const uint8_t console_attribute[17] = {0x07, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                         0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x70};
  const char* const caller_sequence[17] = {
      "\x1b[0m",    "\x1b[34;40m", "\x1b[0;32m", "\x1b[0;36m", "\x1b[0;31m",    "\x1b[0;35m",
      "\x1b[0;33m", "\x1b[0;37m",  "\x1b[1;30m", "\x1b[1;34m", "\x1b[1;32m",    "\x1b[1;36m",
      "\x1b[1;31m", "\x1b[1;35m",  "\x1b[1;33m", "\x1b[1;37m", "\x1b[0;30;47m",
  };
  for (int16_t colour = 0; colour <= 16; ++colour) {
    local_goto(colour + 1, 1);
    door_set_color(colour);
    door_puts("d");
    door_puts_ansi("c");
    EXPECT_EQ(screen_attr(colour + 1, 1), colour) << colour;
    EXPECT_EQ(screen_attr(colour + 1, 2), console_attribute[colour]) << colour;
    EXPECT_EQ(to_caller(), std::string(caller_sequence[colour]) + "dc") << colour;
  }
  // Blue resets nothing: after a bright colour the caller's blue stays bright.
  local_goto(20, 1);
  door_set_color(14);
  door_set_color(1);
  door_puts_ansi("c");
  EXPECT_EQ(screen_attr(20, 1), 0x09);
  EXPECT_EQ(to_caller(), "\x1b[1;33m\x1b[34;40mc");
}

TEST_F(Output, WithoutColourEveryColourIsSevenAndNothingIsWritten) {
  door_state.color_on = 0;
  for (int16_t colour : {12, 0, 7, 16, -1, 17}) {
    local_set_attr(0x1E);
    door_set_color(colour);
    EXPECT_EQ(local_get_attr(), 7) << colour;
    EXPECT_EQ(local_cursor_col(), 1) << colour;
    EXPECT_EQ(to_caller(), "") << colour;
  }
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
