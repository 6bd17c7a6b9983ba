// What a terminal shows after the bytes a program wrote to it: enough of a VT100-style terminal
// (cursor moves, erasing, the alternate screen, UTF-8) to read a screen back in tests.
#pragma once
#include <string>
#include <vector>

namespace e2e {

struct PtyScreen {
  int rows = 25, cols = 80;
  std::vector<std::vector<std::string>> cells;   // one UTF-8 character a cell
  std::vector<std::vector<std::string>> normal;  // the normal screen while the alternate shows
  bool alternate = false;
  int row = 0, col = 0;
  // A BBS caller's terminal homes the cursor when it clears the screen; a modern one does not.
  bool clear_homes = false;
  // Parser state between calls.
  std::string pending;
};

void pty_screen_reset(PtyScreen& s, int rows, int cols);
void pty_screen_feed(PtyScreen& s, const std::string& bytes);
// Row 1..rows as text, trailing blanks kept.
std::string pty_screen_row(const PtyScreen& s, int row);
// Every row, one line each.
std::string pty_screen_text(const PtyScreen& s);

}  // namespace e2e
