// Paints the PC's 80x25 text screen on the sysop's terminal: cursor moves, SGR colours and the
// UTF-8 glyphs of code page 437. It remembers what the terminal shows and sends only the cells
// that changed since the last paint, and an attribute only when it changes.
// Pure over records and a byte buffer, so that it can be checked without a terminal.
#pragma once
#include <cstdint>
#include <string>

#include "pc/video.h"

namespace host {

// A picture of the PC's screen at one moment.
struct ScreenImage {
  pc::Cell cells[pc::kRows][pc::kCols];
  int cursor_row = 0, cursor_col = 0;
};

// What the terminal shows, as far as we know. A cell not known is painted whatever it holds.
struct TermView {
  pc::Cell cells[pc::kRows][pc::kCols];
  bool known[pc::kRows][pc::kCols] = {};
  int cursor_row = -1, cursor_col = -1;  // -1: not known
  int attr = -1;                         // the attribute the terminal writes in; -1: not known
  int term_rows = 0, term_cols = 0;      // the size last painted on; 0: not yet
  bool too_small = false;                // the size notice is showing instead of the screen
};

// The terminal may show anything (just entered, or handed back by another program).
void term_view_forget(TermView& view);

// Appends to out what brings a terminal of the given size from view to image; a terminal
// smaller than 80x25 gets a notice of the size needed instead, and the full screen once it is
// large enough again.
void render_screen(TermView& view, const ScreenImage& image, int term_rows, int term_cols,
                   std::string& out);

// The escape sequence that sets a PC attribute: 16 foregrounds (the bright ones as 90-97),
// 8 backgrounds, bit 7 as blink.
std::string sgr_for_attr(uint8_t attr);

}  // namespace host
