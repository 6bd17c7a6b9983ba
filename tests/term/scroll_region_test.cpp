// Rows 24 and 25 stay out of every scroll, whoever writes: the BIOS teletype, the DOS console or
// a DOS write to standard output.
#include <gtest/gtest.h>

#include <string>

#include "pc/cpu.h"
#include "pc/regs.h"
#include "serial/tick.h"
#include "support/local_run.h"
#include "term/local_cursor.h"
#include "term/output.h"
#include "term/scroll_region.h"

namespace {

using testing_pc::screen_row;

class ScrollRegionTest : public testing_pc::LocalRun {
 protected:
  // Row r holds the letter 'A' + r - 1 across; the cursor ends on row 23, column 1.
  void fill_screen() {
    local_region_full();
    for (int row = 1; row <= 25; ++row) {
      local_goto(row, 1);
      pc::Regs r;
      r.ax = pc::hilo(0x09, static_cast<uint8_t>('A' + row - 1));
      r.bx = 7;
      r.cx = 80;
      pc::int86(0x10, r);
    }
    local_goto(23, 1);
    local_region_restore();
  }
  void expect_scrolled_once() {
    EXPECT_EQ(screen_row(1), std::string(80, 'B'));
    EXPECT_EQ(screen_row(22), std::string(80, 'W'));
    EXPECT_EQ(screen_row(23), std::string(80, ' '));
    EXPECT_EQ(screen_row(24), std::string(80, 'X'));
    EXPECT_EQ(screen_row(25), std::string(80, 'Y'));
    EXPECT_EQ(local_cursor_row(), 23);
  }
};

TEST_F(ScrollRegionTest, LineFeedOnRow23ThroughTheBiosTeletype) {
  fill_screen();
  pc::Regs r;
  r.ax = 0x0E0A;
  pc::int86(0x10, r);
  expect_scrolled_once();
}

TEST_F(ScrollRegionTest, LineFeedOnRow23ThroughTheDosConsole) {
  fill_screen();
  local_console_puts("\n");
  expect_scrolled_once();
}

TEST_F(ScrollRegionTest, LineFeedOnRow23ThroughADosWriteToStandardOutput) {
  fill_screen();
  const char text[] = "\n";
  pc::Regs r;
  r.ax = 0x4000;
  r.bx = 1;
  r.cx = 1;
  r.ds_dx = text;
  pc::int86(0x21, r);
  EXPECT_EQ(r.ax, 1);
  EXPECT_FALSE(r.carry);
  expect_scrolled_once();
}

TEST_F(ScrollRegionTest, LineFeedAboveTheBottomOnlyMovesTheCursor) {
  fill_screen();
  local_goto(10, 5);
  local_putc('\n');
  EXPECT_EQ(local_cursor_row(), 11);
  EXPECT_EQ(screen_row(1), std::string(80, 'A'));
}

TEST_F(ScrollRegionTest, CursorAskedBelowTheRegionScrollsOnceThenNotAgain) {
  fill_screen();
  local_goto(24, 7);
  expect_scrolled_once();
  EXPECT_EQ(local_cursor_col(), 7);
  local_goto(24, 9);
  EXPECT_EQ(screen_row(1), std::string(80, 'B')) << "the same row asked again does not scroll";
  EXPECT_EQ(local_cursor_row(), 23);
  local_goto(25, 1);
  EXPECT_EQ(screen_row(1), std::string(80, 'C')) << "another row below scrolls again";
}

TEST_F(ScrollRegionTest, ScrollRequestsAreClampedToTheRegion) {
  fill_screen();
  pc::Regs r;
  r.ax = 0x0600;  // blank the whole screen, as a program clearing it would
  r.bx = 0x0700;
  r.cx = 0;
  r.dx = pc::hilo(24, 79);
  pc::int86(0x10, r);
  EXPECT_EQ(screen_row(23), std::string(80, ' '));
  EXPECT_EQ(screen_row(24), std::string(80, 'X'));
}

TEST_F(ScrollRegionTest, PrintableInColumn80WrapsToTheNextRow) {
  fill_screen();
  local_goto(5, 80);
  local_putc('z');
  EXPECT_EQ(testing_pc::screen_char(5, 80), 'z');
  EXPECT_EQ(local_cursor_row(), 6);
  EXPECT_EQ(local_cursor_col(), 1);
  EXPECT_EQ(screen_row(1), std::string(80, 'A'));
}

TEST_F(ScrollRegionTest, PrintableInColumn80OfRow23ScrollsTheRegion) {
  fill_screen();
  local_goto(23, 80);
  local_putc('z');
  EXPECT_EQ(screen_row(1), std::string(80, 'B'));
  EXPECT_EQ(testing_pc::screen_char(22, 80), 'z');
  EXPECT_EQ(screen_row(24), std::string(80, 'X'));
  EXPECT_EQ(local_cursor_row(), 23);
  EXPECT_EQ(local_cursor_col(), 1);
}

TEST_F(ScrollRegionTest, WithTheStatusDrawingFlagColumn80RunsOnIntoRow25) {
  fill_screen();
  local_region_full();
  status_drawing = 1;
  local_goto(24, 80);
  local_putc('s');
  status_drawing = 0;
  EXPECT_EQ(testing_pc::screen_char(24, 80), 's');
  EXPECT_EQ(local_cursor_row(), 25);
  EXPECT_EQ(local_cursor_col(), 1);
  EXPECT_EQ(screen_row(1), std::string(80, 'A')) << "nothing scrolled";
}

TEST_F(ScrollRegionTest, RegionRestoreTakesTheCursorBackToRow23) {
  local_region_full();
  local_goto(25, 12);
  local_region_restore();
  EXPECT_EQ(scroll_region.bottom, 22);
  EXPECT_EQ(local_cursor_row(), 23);
  EXPECT_EQ(local_cursor_col(), 12);
}

TEST_F(ScrollRegionTest, LocalClearScreenBlanksAllRowsAndAsksForAStatusRefresh) {
  fill_screen();
  local_clear_screen();
  EXPECT_EQ(screen_row(25), std::string(80, ' '));
  EXPECT_EQ(scroll_region.bottom, 24);
  EXPECT_EQ(local_cursor_row(), 1);
  EXPECT_EQ(status_refresh_due, 1);
}

}  // namespace
