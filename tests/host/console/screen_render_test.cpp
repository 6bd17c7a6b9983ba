#include "host/console/screen_render.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp437.h"

namespace {

using host::ScreenImage;
using host::TermView;

ScreenImage blank_image() {
  ScreenImage img;
  for (auto& row : img.cells) {
    for (pc::Cell& c : row) c = pc::Cell{' ', 7};
  }
  return img;
}

// The text a terminal would show from the output: escape sequences left out, in code points.
size_t visible_chars(const std::string& out) {
  size_t n = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B) {
      ++i;
      if (i < out.size() && out[i] == '[') {
        while (i + 1 < out.size() && !(out[i + 1] >= 0x40 && out[i + 1] <= 0x7E)) ++i;
        ++i;
      }
      continue;
    }
    if ((b & 0xC0) != 0x80) ++n;
  }
  return n;
}

// A view that has painted this image on an 80x25 terminal.
TermView painted(const ScreenImage& img) {
  TermView v;
  std::string out;
  host::render_screen(v, img, 25, 80, out);
  return v;
}

TEST(ScreenRender, FirstPaintWritesEveryCellInTheScreensAttribute) {
  ScreenImage img = blank_image();
  TermView v;
  std::string out;
  host::render_screen(v, img, 25, 80, out);
  EXPECT_EQ(visible_chars(out), 2000u);
  EXPECT_EQ(out.rfind("\x1b[1;1H\x1b[0;37;40m", std::string::npos) != std::string::npos, true);
  // One attribute for the whole screen: set once.
  EXPECT_EQ(out.find("\x1b[0;37;40m"), out.rfind("\x1b[0;37;40m"));
}

TEST(ScreenRender, UnchangedScreenSendsNothing) {
  ScreenImage img = blank_image();
  TermView v = painted(img);
  std::string out;
  host::render_screen(v, img, 25, 80, out);
  EXPECT_EQ(out, "");
}

TEST(ScreenRender, SendsOnlyTheChangedCellsThenPutsTheCursorBack) {
  ScreenImage img = blank_image();
  TermView v = painted(img);
  img.cells[5][10].ch = 'X';
  img.cells[5][11].ch = 'Y';
  img.cells[5][15].ch = 'Z';  // a gap of three unchanged cells is stepped over
  img.cells[7][0].ch = 'W';
  std::string out;
  host::render_screen(v, img, 25, 80, out);
  EXPECT_EQ(out, "\x1b[6;11HXY\x1b[3CZ\x1b[8;1HW\x1b[1;1H");
}

TEST(ScreenRender, CursorFollowsThePcCursor) {
  ScreenImage img = blank_image();
  TermView v = painted(img);
  img.cursor_row = 22;
  img.cursor_col = 79;
  std::string out;
  host::render_screen(v, img, 25, 80, out);
  EXPECT_EQ(out, "\x1b[23;80H");
  // A cursor off the PC's screen stays on its edge, also on a terminal larger than it.
  img.cursor_row = 25;
  img.cursor_col = 80;
  out.clear();
  host::render_screen(v, img, 25, 80, out);
  EXPECT_EQ(out, "\x1b[25;80H");
}

TEST(ScreenRender, AttributeSentOnlyWhenItChanges) {
  ScreenImage img = blank_image();
  TermView v = painted(img);
  // The cursor stands on the first changed cell already: no move.
  img.cells[0][0] = {'A', 0x1E};
  img.cells[0][1] = {'B', 0x1E};
  img.cells[0][2] = {'C', 0x07};
  std::string out;
  host::render_screen(v, img, 25, 80, out);
  EXPECT_EQ(out, "\x1b[0;93;44mAB\x1b[0;37;40mC\x1b[1;1H");
  // Next paint starts from the attribute the terminal is left in.
  img.cells[1][0] = {'D', 0x07};
  out.clear();
  host::render_screen(v, img, 25, 80, out);
  EXPECT_EQ(out, "\x1b[2;1HD\x1b[1;1H");
}

TEST(ScreenRender, EachPcColourIsItsOwnTerminalColour) {
  // Foregrounds 0-15 on black, the bright eight as 90-97.
  const char* const foreground[16] = {
      "\x1b[0;30;40m", "\x1b[0;34;40m", "\x1b[0;32;40m", "\x1b[0;36;40m",
      "\x1b[0;31;40m", "\x1b[0;35;40m", "\x1b[0;33;40m", "\x1b[0;37;40m",
      "\x1b[0;90;40m", "\x1b[0;94;40m", "\x1b[0;92;40m", "\x1b[0;96;40m",
      "\x1b[0;91;40m", "\x1b[0;95;40m", "\x1b[0;93;40m", "\x1b[0;97;40m",
  };
  for (int fg = 0; fg < 16; ++fg)
    EXPECT_EQ(host::sgr_for_attr(static_cast<uint8_t>(fg)), foreground[fg]) << fg;
  // Backgrounds 0-7 behind black.
  const char* const background[8] = {
      "\x1b[0;30;40m", "\x1b[0;30;44m", "\x1b[0;30;42m", "\x1b[0;30;46m",
      "\x1b[0;30;41m", "\x1b[0;30;45m", "\x1b[0;30;43m", "\x1b[0;30;47m",
  };
  for (int bg = 0; bg < 8; ++bg)
    EXPECT_EQ(host::sgr_for_attr(static_cast<uint8_t>(bg << 4)), background[bg]) << bg;
  // Both together, and bit 7 as blink.
  struct {
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x1E, "\x1b[0;93;44m"},
      {0x8C, "\x1b[0;91;40;5m"},
      {0xF0, "\x1b[0;30;47;5m"},
      {0x3A, "\x1b[0;92;46m"},
  };
  for (auto c : cases) EXPECT_EQ(host::sgr_for_attr(c.attr), c.sgr) << int(c.attr);
}

TEST(ScreenRender, WritesCodePage437GlyphsAsUtf8) {
  ScreenImage img = blank_image();
  TermView v = painted(img);
  const uint8_t chars[] = {0x01, 0x03, 0x7F, 0xB0, 0xC9, 0xDB, 0xE1, 0xFE};
  for (int i = 0; i < 8; ++i) img.cells[2][i].ch = chars[i];
  std::string out;
  host::render_screen(v, img, 25, 80, out);
  EXPECT_EQ(out, "\x1b[3;1H☺♥⌂░╔█ß■\x1b[1;1H");
}

TEST(ScreenRender, EveryUpperHalfGlyphIsItsOwnAndReadsBack) {
  for (int i = 0x80; i <= 0xFF; ++i) {
    uint8_t back = 0;
    ASSERT_TRUE(text::cp437_from_code_point(text::cp437_code_point(static_cast<uint8_t>(i)), back));
    EXPECT_EQ(back, i);
  }
  for (int i = 1; i < 0x20; ++i) {
    EXPECT_GE(text::cp437_code_point(static_cast<uint8_t>(i)), 0x80u)
        << i;  // a glyph, not a control
  }
  EXPECT_EQ(text::cp437_utf8(0x00), " ");
  EXPECT_EQ(text::cp437_utf8('A'), "A");
  EXPECT_EQ(text::cp437_utf8(0x80), "Ç");
  EXPECT_EQ(text::cp437_utf8(0xFF), "\u00A0");
}

TEST(ScreenRender, LastColumnIsNotTrustedToWrap) {
  ScreenImage img = blank_image();
  TermView v = painted(img);
  img.cells[3][79].ch = 'E';
  img.cells[4][0].ch = 'F';
  std::string out;
  host::render_screen(v, img, 25, 80, out);
  EXPECT_EQ(out, "\x1b[4;80HE\x1b[5;1HF\x1b[1;1H");
}

TEST(ScreenRender, SmallTerminalGetsANoticeAndAFullRepaintWhenItGrows) {
  ScreenImage img = blank_image();
  img.cells[0][0].ch = 'Q';
  TermView v = painted(img);
  std::string out;
  host::render_screen(v, img, 24, 80, out);
  EXPECT_NE(out.find("80 x 25"), std::string::npos);
  EXPECT_NE(out.find("80 x 24"), std::string::npos);
  EXPECT_EQ(out.find('Q'), std::string::npos);
  // The door goes on: screen changes while small are not painted and the notice stays.
  img.cells[0][1].ch = 'R';
  out.clear();
  host::render_screen(v, img, 24, 80, out);
  EXPECT_EQ(out, "");
  out.clear();
  host::render_screen(v, img, 25, 80, out);
  EXPECT_EQ(out.substr(0, 11), "\x1b[0m\x1b[H\x1b[2J");
  EXPECT_EQ(visible_chars(out), 2000u);
  EXPECT_NE(out.find("QR"), std::string::npos);
}

TEST(ScreenRender, NarrowTerminalNoticeFitsItsWidth) {
  TermView v;
  std::string out;
  host::render_screen(v, blank_image(), 10, 20, out);
  EXPECT_NE(out.find("\x1b[2;1H"), std::string::npos);
  EXPECT_EQ(visible_chars(out) <= 10u * 20u, true);
}

TEST(ScreenRender, ResizedTerminalIsRepaintedWhole) {
  ScreenImage img = blank_image();
  TermView v = painted(img);
  std::string out;
  host::render_screen(v, img, 30, 100, out);
  EXPECT_EQ(out.substr(0, 11), "\x1b[0m\x1b[H\x1b[2J");
  EXPECT_EQ(visible_chars(out), 2000u);
}

TEST(ScreenRender, ForgottenViewIsRepaintedWhole) {
  ScreenImage img = blank_image();
  TermView v = painted(img);
  host::term_view_forget(v);
  std::string out;
  host::render_screen(v, img, 25, 80, out);
  EXPECT_EQ(visible_chars(out), 2000u);
  // The terminal's colours are not known either: the repaint sets them first.
  EXPECT_EQ(out.substr(0, 16), "\x1b[1;1H\x1b[0;37;40m");
}

}  // namespace
