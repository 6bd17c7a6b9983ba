// BIOS video (int 10h) on an 80x25 colour text screen: cells of character and attribute, and a
// cursor. Rows and columns are 0-based here, as the BIOS counts.
//
//   02h set cursor (DH row, DL column, BH page 0)      03h read cursor (DH, DL; CX cursor shape)
//   06h scroll window up (AL lines, 0 blanks it; BH attribute for new lines; CH,CL top-left;
//       DH,DL bottom-right)
//   08h read character and attribute at the cursor (AL character, AH attribute)
//   09h write character and attribute at the cursor (AL character, BL attribute, CX count); the
//       cursor does not move; the copies run on into the next rows, up to the end of the screen
//   0Eh teletype (AL character): bell, backspace, line feed and carriage return act; any other
//       character is written at the cursor in the attribute already there and the cursor moves
//       on, wrapping at column 80 and scrolling the whole screen below row 25
#pragma once
#include <cstdint>

#include "pc/regs.h"

namespace pc {

constexpr int kRows = 25;
constexpr int kCols = 80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

void bios_video_int(Regs& regs);

// The screen as the host or a test reads it.
const Cell& video_cell(int row, int col);
int video_cursor_row();
int video_cursor_col();
// Changes with every write to the screen or the cursor, so a host can skip an unchanged screen.
uint64_t video_generation();
// Whether anyone outside sees the screen now (a sysop's terminal, an attached console).
bool screen_watched();

void video_reset();

}  // namespace pc
