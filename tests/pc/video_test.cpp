#include "pc/video.h"

#include <gtest/gtest.h>

#include "pc/cpu.h"
#include "support/virtual_pc.h"

namespace {

using pc::hilo;
using testing_pc::screen_attr;
using testing_pc::screen_char;

struct Video : ::testing::Test {
  testing_pc::VirtualPc pc;

  static pc::Regs call(uint8_t function, uint8_t al = 0, uint16_t bx = 0, uint16_t cx = 0,
                       uint16_t dx = 0) {
    pc::Regs r;
    r.ax = hilo(function, al);
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::int86(0x10, r);
    return r;
  }
  static void go(int row, int col) {
    call(0x02, 0, 0, 0, hilo(static_cast<uint8_t>(row), static_cast<uint8_t>(col)));
  }
  static void tty(uint8_t ch) { call(0x0E, ch); }
  static void put(uint8_t ch, uint8_t attr, uint16_t count = 1) { call(0x09, ch, attr, count); }
  static void expect_cursor(int row, int col) {
    EXPECT_EQ(pc::video_cursor_row(), row);
    EXPECT_EQ(pc::video_cursor_col(), col);
  }
};

TEST_F(Video, TeletypeActsOnBellBackspaceLineFeedAndReturn) {
  go(5, 2);
  tty(7);
  EXPECT_EQ(pc.wiring.beeps, 1);
  expect_cursor(5, 2);
  tty(8);
  tty(8);
  tty(8);  // stops at column 0
  expect_cursor(5, 0);
  go(5, 40);
  tty(10);
  expect_cursor(6, 40);
  tty(13);
  expect_cursor(6, 0);
  // none of them is shown
  EXPECT_EQ(testing_pc::screen_row(6), std::string(80, ' '));
  EXPECT_EQ(testing_pc::screen_row(7), std::string(80, ' '));
}

TEST_F(Video, TeletypeShowsOtherControlCharactersInTheAttributeAlreadyThere) {
  go(3, 10);
  put(' ', 0x1E, 2);
  tty(0x01);
  tty(27);
  EXPECT_EQ(screen_char(4, 11), 0x01);
  EXPECT_EQ(screen_char(4, 12), 27);
  EXPECT_EQ(screen_attr(4, 11), 0x1E);
  EXPECT_EQ(screen_attr(4, 12), 0x1E);
  expect_cursor(3, 12);
}

TEST_F(Video, TeletypeWrapsAtColumn80AndScrollsBelowTheLastRow) {
  go(10, 79);
  tty('W');
  EXPECT_EQ(screen_char(11, 80), 'W');
  expect_cursor(11, 0);

  go(0, 0);
  tty('T');
  go(1, 0);
  tty('U');
  go(24, 0);
  put(' ', 0x4F, 80);  // the scroll fills the new line with the attribute under the cursor
  go(24, 79);
  tty('Z');
  EXPECT_EQ(screen_char(1, 1), 'U');
  EXPECT_EQ(screen_char(24, 80), 'Z');
  EXPECT_EQ(screen_char(25, 80), ' ');
  EXPECT_EQ(screen_attr(25, 1), 0x4F);
  expect_cursor(24, 0);

  tty(10);  // a line feed on the last row scrolls too
  EXPECT_EQ(screen_char(23, 80), 'Z');
  expect_cursor(24, 0);
}

TEST_F(Video, ScrollUpMovesOnlyTheWindowAndFillsWithBh) {
  for (int row = 0; row < pc::kRows; ++row) {
    go(row, 0);
    put(static_cast<uint8_t>('A' + row), 0x07, 80);
  }
  // rows 2-4, columns 10-19 up one line, new line in 1Fh
  call(0x06, 1, 0x1F00, hilo(2, 10), hilo(4, 19));
  EXPECT_EQ(screen_char(3, 11), 'D');
  EXPECT_EQ(screen_char(4, 20), 'E');
  EXPECT_EQ(screen_char(5, 11), ' ');
  EXPECT_EQ(screen_attr(5, 20), 0x1F);
  EXPECT_EQ(screen_char(3, 10), 'C');  // left of the window
  EXPECT_EQ(screen_char(3, 21), 'C');  // right of it
  EXPECT_EQ(screen_char(2, 11), 'B');  // above it
  EXPECT_EQ(screen_char(6, 11), 'F');  // below it

  // AL 0, or more lines than the window has, blanks it; a bottom-right past the screen is cut.
  for (uint8_t lines : {0, 9}) {
    call(0x06, lines, 0x2000, hilo(20, 70), hilo(200, 200));
    EXPECT_EQ(screen_char(21, 71), ' ');
    EXPECT_EQ(screen_attr(25, 80), 0x20);
    EXPECT_EQ(screen_char(21, 70), 'U');
    call(0x06, 0, 0x0700, hilo(20, 70), hilo(24, 79));
    for (int row = 20; row < 25; ++row) {
      go(row, 70);
      put(static_cast<uint8_t>('A' + row), 0x07, 10);
    }
  }
}

TEST_F(Video, WriteCharacterRepeatsFromTheCursorWithoutMovingIt) {
  go(7, 76);
  put('x', 0x3A, 6);  // runs on into the next row
  expect_cursor(7, 76);
  for (int col = 77; col <= 80; ++col) EXPECT_EQ(screen_char(8, col), 'x');
  EXPECT_EQ(screen_char(9, 1), 'x');
  EXPECT_EQ(screen_attr(9, 2), 0x3A);
  EXPECT_EQ(screen_char(9, 3), ' ');

  go(24, 78);
  put('y', 0x07, 500);  // stops at the end of the screen
  EXPECT_EQ(screen_char(25, 80), 'y');
  EXPECT_EQ(screen_char(1, 1), ' ');
}

TEST_F(Video, ReadCharacterAndCursor) {
  go(12, 34);
  put(0xB2, 0x5C);
  pc::Regs r = call(0x08);
  EXPECT_EQ(r.ax, hilo(0x5C, 0xB2));
  r = call(0x03);
  EXPECT_EQ(r.dx, hilo(12, 34));
  EXPECT_NE(r.cx, 0);  // a visible cursor shape

  go(30, 99);  // off the screen: kept on its edge
  expect_cursor(24, 79);
}

TEST_F(Video, EveryChangeMovesTheGeneration) {
  uint64_t g = pc::video_generation();
  go(1, 1);
  EXPECT_GT(pc::video_generation(), g);
  g = pc::video_generation();
  tty('a');
  EXPECT_GT(pc::video_generation(), g);
  g = pc::video_generation();
  put('b', 7);
  EXPECT_GT(pc::video_generation(), g);
  g = pc::video_generation();
  call(0x06, 0, 0x0700, 0, hilo(24, 79));
  EXPECT_GT(pc::video_generation(), g);
  g = pc::video_generation();
  call(0x08);
  call(0x03);
  EXPECT_EQ(pc::video_generation(), g);
}

}  // namespace
