#include "host/console/screen_render.h"

#include "text/cp437.h"

namespace host {
namespace {

// PC colour order (blue, green, cyan, red...) to the terminal's (red, green, yellow, blue...).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void move_to(TermView& v, int row, int col, std::string& out) {
  if (v.cursor_row == row && v.cursor_col == col) return;
  if (v.cursor_row == row && v.cursor_col >= 0 && col > v.cursor_col) {
    int n = col - v.cursor_col;
    out += n == 1 ? "\x1b[C" : "\x1b[" + std::to_string(n) + "C";
  } else {
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  }
  v.cursor_row = row;
  v.cursor_col = col;
}

void paint_notice(TermView& v, int term_rows, int term_cols, std::string& out) {
  std::string text = "The local screen needs a terminal of at least 80 x 25; this one is " +
                     std::to_string(term_cols) + " x " + std::to_string(term_rows) + ".";
  out += "\x1b[0m\x1b[H\x1b[2J";
  // Break the notice into lines that fit, so that it shows however narrow the window is.
  int width = term_cols > 0 ? term_cols : 1;
  for (size_t i = 0, line = 0; i < text.size() && static_cast<int>(line) < term_rows;
       i += width, ++line) {
    out += "\x1b[" + std::to_string(line + 1) + ";1H" + text.substr(i, width);
  }
  term_view_forget(v);
  v.too_small = true;
}

}  // namespace

void term_view_forget(TermView& v) {
  for (auto& row : v.known) {
    for (bool& k : row) k = false;
  }
  v.cursor_row = v.cursor_col = -1;
  v.attr = -1;
}

std::string sgr_for_attr(uint8_t attr) {
  int fg = kAnsiColour[attr & 7] + (attr & 8 ? 90 : 30);
  int bg = kAnsiColour[attr >> 4 & 7] + 40;
  std::string s = "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg);
  if (attr & 0x80) s += ";5";
  return s + "m";
}

void render_screen(TermView& v, const ScreenImage& image, int term_rows, int term_cols,
                   std::string& out) {
  bool resized = term_rows != v.term_rows || term_cols != v.term_cols;
  v.term_rows = term_rows;
  v.term_cols = term_cols;
  if (term_rows < pc::kRows || term_cols < pc::kCols) {
    if (resized || !v.too_small) paint_notice(v, term_rows, term_cols, out);
    return;
  }
  if (resized || v.too_small) {
    // A terminal that changed size may have moved or lost what it showed.
    out += "\x1b[0m\x1b[H\x1b[2J";
    term_view_forget(v);
    v.too_small = false;
  }
  for (int r = 0; r < pc::kRows; ++r) {
    for (int c = 0; c < pc::kCols; ++c) {
      const pc::Cell& want = image.cells[r][c];
      pc::Cell& shown = v.cells[r][c];
      if (v.known[r][c] && shown.ch == want.ch && shown.attr == want.attr) continue;
      move_to(v, r, c, out);
      if (v.attr != want.attr) {
        out += sgr_for_attr(want.attr);
        v.attr = want.attr;
      }
      out += text::cp437_utf8(want.ch);
      shown = want;
      v.known[r][c] = true;
      // After the last column terminals differ (pending wrap or not): place it anew next time.
      if (++v.cursor_col >= pc::kCols) v.cursor_row = v.cursor_col = -1;
    }
  }
  int cr = image.cursor_row < 0            ? 0
           : image.cursor_row >= pc::kRows ? pc::kRows - 1
                                           : image.cursor_row;
  int cc = image.cursor_col < 0            ? 0
           : image.cursor_col >= pc::kCols ? pc::kCols - 1
                                           : image.cursor_col;
  move_to(v, cr, cc, out);
}

}  // namespace host
