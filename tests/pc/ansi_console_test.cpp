#include "pc/ansi_console.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/video.h"
#include "support/byte_splits.h"
#include "support/virtual_pc.h"

namespace {

using testing_pc::screen_attr;
using testing_pc::screen_char;
using testing_pc::screen_row;

struct AnsiConsole : ::testing::Test {
  testing_pc::VirtualPc pc;

  static void out(const std::string& text) {
    for (char c : text) pc::ansi_console_put(static_cast<uint8_t>(c));
  }
  // Row and column of the cursor, 1-based as the ANSI sequences count.
  static void expect_cursor(int row, int col) {
    EXPECT_EQ(pc::video_cursor_row() + 1, row);
    EXPECT_EQ(pc::video_cursor_col() + 1, col);
  }
};

TEST_F(AnsiConsole, TextInTheAttributeWrapsAtColumn80AndActsOnControls) {
  out("\033[1;31m");
  out("\033[3;79Habc");
  EXPECT_EQ(screen_char(3, 79), 'a');
  EXPECT_EQ(screen_char(3, 80), 'b');
  EXPECT_EQ(screen_char(4, 1), 'c');
  EXPECT_EQ(screen_attr(4, 1), 0x0C);
  expect_cursor(4, 2);
  out("\b\rX\n");
  EXPECT_EQ(screen_char(4, 1), 'X');
  expect_cursor(5, 2);
  out("\a");
  EXPECT_EQ(pc.wiring.beeps, 1);
  out("\033[25;80Hz");  // the last cell: the screen scrolls
  EXPECT_EQ(screen_char(24, 80), 'z');
  EXPECT_EQ(screen_char(3, 1), 'X');
  expect_cursor(25, 1);
}

TEST_F(AnsiConsole, TabBlanksToTheNextMultipleOfEight) {
  out("\033[2;4H\033[44m\t|");
  EXPECT_EQ(screen_char(2, 9), '|');
  EXPECT_EQ(screen_attr(2, 4), 0x17);
  EXPECT_EQ(screen_attr(2, 8), 0x17);
  out("\t\t|");
  EXPECT_EQ(screen_char(2, 25), '|');
}

TEST_F(AnsiConsole, SequenceSplitAcrossCallsWorks) {
  for (char c : std::string("\033[12;40H\033[0;32;41m*"))
    pc::ansi_console_put(static_cast<uint8_t>(c));
  EXPECT_EQ(screen_char(12, 40), '*');
  EXPECT_EQ(screen_attr(12, 40), 0x42);
  // and no piece of a sequence reached the screen
  EXPECT_EQ(screen_row(12), std::string(39, ' ') + "*" + std::string(40, ' '));
}

// The door writes its screens in pieces of any length: what the console makes of the bytes does
// not depend on where one write ends and the next begins.
TEST(AnsiConsoleWrites, WholeAndSplitAtEveryByte) {
  struct Case {
    const char* name;
    std::string in;
    int row;
    std::string shown;  // the start of that row
    int cursor_col;     // 1-based, on that row
    uint8_t attr;       // of the last cell written, left of the cursor
  };
  const Case cases[] = {
      {"position, colour, text", "\033[2;3H\033[1;33;44mAB", 2, "  AB", 5, 0x1E},
      {"unknown sequences swallowed", "\033[5;1Hx\033[?25l\033[=3hy\033[6n", 5, "xy", 3, 0x07},
      {"a control inside a sequence acts", "\033[3;1Hab\033[1\bCZ", 3, "abZ", 4, 0x07},
      {"ESC again starts afresh", "\033\033[4;2Hq", 4, " q", 3, 0x07},
      {"a byte above 7Eh ends a sequence, shown", "\033[6;1H\033[3\x81", 6, "\x81", 2, 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& pieces : testing_pc::byte_splits(c.in)) {
      testing_pc::VirtualPc fresh;
      for (const std::string& piece : pieces) {
        uint16_t written = 0;
        pc::dos_write(1, piece.data(), static_cast<uint16_t>(piece.size()), written);
      }
      EXPECT_EQ(screen_row(c.row).substr(0, c.shown.size() + 1), c.shown + " ");
      EXPECT_EQ(pc::video_cursor_row() + 1, c.row);
      EXPECT_EQ(pc::video_cursor_col() + 1, c.cursor_col);
      EXPECT_EQ(screen_attr(c.row, c.cursor_col - 1), c.attr);
    }
  }
}

TEST_F(AnsiConsole, SgrMapsAnsiColoursToPcColours) {
  struct Case {
    const char* sgr;
    uint8_t attr;
  } cases[] = {
      {"0", 0x07},        {"", 0x07},         {"30", 0x00},      {"31", 0x04},    {"32", 0x02},
      {"33", 0x06},       {"34", 0x01},       {"35", 0x05},      {"36", 0x03},    {"37", 0x07},
      {"40;37", 0x07},    {"0;41", 0x47},     {"44", 0x17},      {"43;30", 0x60}, {"1;34", 0x09},
      {"5", 0x87},        {"0;1;5;36", 0x8B}, {"0;31;47", 0x74}, {"7", 0x70},     {"0;34;7", 0x10},
      {"0;1;33;7", 0x68}, {"22;4;39", 0x07},  // not known: left as they are
  };
  for (const Case& c : cases) {
    out("\033[0m");
    out(std::string("\033[") + c.sgr + "m");
    EXPECT_EQ(pc::ansi_console_attribute(), c.attr) << "ESC [ " << c.sgr << " m";
  }
  out("\033[0;33m\033[44m");  // one sequence changes only what it names
  EXPECT_EQ(pc::ansi_console_attribute(), 0x16);
}

TEST_F(AnsiConsole, CursorPositionDefaultsAndClamps) {
  struct Case {
    const char* seq;
    int row, col;
  } cases[] = {
      {"\033[H", 1, 1},    {"\033[5H", 5, 1},       {"\033[;7H", 1, 7},      {"\033[0;0H", 1, 1},
      {"\033[8;9f", 8, 9}, {"\033[99;99H", 25, 80}, {"\033[25;80H", 25, 80}, {"\033[3;200f", 3, 80},
  };
  for (const Case& c : cases) {
    out("\033[10;10H");
    out(c.seq);
    SCOPED_TRACE(c.seq + 1);
    expect_cursor(c.row, c.col);
  }
}

TEST_F(AnsiConsole, CursorMovesWithCountsStopAtTheEdges) {
  out("\033[10;10H\033[A");
  expect_cursor(9, 10);
  out("\033[3B");
  expect_cursor(12, 10);
  out("\033[5C\033[2D");
  expect_cursor(12, 13);
  out("\033[99A\033[99D");
  expect_cursor(1, 1);
  out("\033[99B\033[99C");
  expect_cursor(25, 80);
}

TEST_F(AnsiConsole, ClearScreenBlanksInTheAttributeAndHomesTheCursor) {
  out("\033[5;5Hold\033[20;1Hmore");
  out("\033[0;37;44m\033[2J");
  for (int row : {1, 5, 20, 25}) EXPECT_EQ(screen_row(row), std::string(80, ' '));
  EXPECT_EQ(screen_attr(5, 5), 0x17);
  EXPECT_EQ(screen_attr(25, 80), 0x17);
  expect_cursor(1, 1);
}

TEST_F(AnsiConsole, ClearToEndOfLineLeavesTheCursor) {
  out("\033[6;1H0123456789\033[6;4H\033[31m\033[K");
  EXPECT_EQ(screen_row(6), "012" + std::string(77, ' '));
  EXPECT_EQ(screen_attr(6, 4), 0x04);
  EXPECT_EQ(screen_attr(6, 80), 0x04);
  EXPECT_EQ(screen_attr(6, 3), 0x07);
  EXPECT_EQ(screen_char(7, 1), ' ');  // nothing spills onto the next row
  expect_cursor(6, 4);
}

TEST_F(AnsiConsole, SaveAndRestoreCursor) {
  out("\033[7;33H\033[s\033[20;2Hx\033[u!");
  EXPECT_EQ(screen_char(7, 33), '!');
}

TEST_F(AnsiConsole, UnknownSequencesAreSwallowed) {
  out("\033[1;1H\033[?7h\033[=3h\033[6n\033[1J\0337ok\033[2K");
  EXPECT_EQ(screen_row(1), "ok" + std::string(78, ' '));
  EXPECT_EQ(pc::ansi_console_attribute(), 0x07);
}

int video_calls[256];
pc::Vector saved_video = nullptr;

void counting_video_hook(pc::Regs& r) {
  ++video_calls[pc::ah(r)];
  saved_video(r);
}

TEST_F(AnsiConsole, HookOnInt10SeesEveryCharacter) {
  std::fill(std::begin(video_calls), std::end(video_calls), 0);
  saved_video = pc::get_vector(0x10);
  pc::set_vector(0x10, counting_video_hook);
  out("\033[2;78Hab\033[33mcd\r\n\033[K");
  EXPECT_EQ(video_calls[0x09], 5);  // four characters and the line clearing
  EXPECT_EQ(video_calls[0x0E], 4);  // the wrap's CR LF, then the CR LF written
  EXPECT_GE(video_calls[0x02], 1);
  // and what the hook passed on still reached the screen
  EXPECT_EQ(screen_char(2, 79), 'b');
  EXPECT_EQ(screen_char(3, 1), 'd');
}

}  // namespace
