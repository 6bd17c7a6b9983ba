/*
 * Turns a program's output bytes into a grid of text cells, so tests can ask what the terminal
 * shows. pty_screen_reset sizes the grid and must come before the first feed, since a fresh
 * PtyScreen has no cells. pty_screen_feed then interprets the bytes in order, moving the cursor
 * and writing cells, and keeps an unfinished sequence in pending for the next call. The cursor is
 * counted from 0 inside, while pty_screen_row takes rows from 1.
 */
#include "pty_screen.h"

#include <cstdlib>

namespace e2e {
namespace {

using Grid = std::vector<std::vector<std::string>>;

Grid blank(int rows, int cols) {
  return Grid(rows, std::vector<std::string>(cols, " "));
}

// Moves down one row and keeps the column. On the bottom row the top one is dropped and a blank
// one added, so the grid keeps its height.
void line_feed(PtyScreen& s) {
  if (++s.row < s.rows) return;
  s.row = s.rows - 1;
  s.cells.erase(s.cells.begin());
  s.cells.push_back(std::vector<std::string>(s.cols, " "));
}

// Parameter i of a control sequence, or def when it is missing or 0.
int param(const std::vector<int>& p, size_t i, int def) {
  return i < p.size() && p[i] > 0 ? p[i] : def;
}

void clamp(PtyScreen& s) {
  s.row = s.row < 0 ? 0 : s.row >= s.rows ? s.rows - 1 : s.row;
  s.col = s.col < 0 ? 0 : s.col >= s.cols ? s.cols - 1 : s.col;
}

void control_sequence(PtyScreen& s, const std::string& body, char final) {
  bool priv = !body.empty() && body[0] == '?';
  std::vector<int> p;
  std::string digits = body;
  if (priv) digits.erase(0, 1);
  size_t start = 0;
  // Using <= gives an empty body one parameter of 0, so p[0] below exists: "5;10" gives {5, 10},
  // "" gives {0}.
  while (start <= digits.size()) {
    size_t semi = digits.find(';', start);
    if (semi == std::string::npos) semi = digits.size();
    p.push_back(std::atoi(digits.substr(start, semi - start).c_str()));
    start = semi + 1;
  }
  if (priv) {
    // Acts only on a change of screen: a repeated 'h' would otherwise save the alternate screen
    // over the normal one.
    if (param(p, 0, 0) == 1049 && (final == 'h') != s.alternate) {
      if (final == 'h') {
        s.normal = s.cells;
        s.cells = blank(s.rows, s.cols);
      } else {
        s.cells = s.normal;
      }
      s.alternate = final == 'h';
    }
    return;
  }
  switch (final) {
    case 'H':
    case 'f':
      s.row = param(p, 0, 1) - 1;
      s.col = param(p, 1, 1) - 1;
      break;
    case 'A':
      s.row -= param(p, 0, 1);
      break;
    case 'B':
      s.row += param(p, 0, 1);
      break;
    case 'C':
      s.col += param(p, 0, 1);
      break;
    case 'D':
      s.col -= param(p, 0, 1);
      break;
    case 'J':
      if (p[0] == 2) {
        s.cells = blank(s.rows, s.cols);
        if (s.clear_homes) s.row = s.col = 0;
      }
      break;
    case 'K':
      for (int c = s.col; c < s.cols; ++c) s.cells[s.row][c].assign(1, ' ');
      break;
    default:
      break;  // colours and the rest do not change the text
  }
  // Cells are indexed by row and col without a check, so every move must end inside the grid.
  clamp(s);
}

}  // namespace

void pty_screen_reset(PtyScreen& s, int rows, int cols) {
  s = PtyScreen{};
  s.rows = rows;
  s.cols = cols;
  s.cells = blank(rows, cols);
}

void pty_screen_feed(PtyScreen& s, const std::string& bytes) {
  std::string& in = s.pending;
  in += bytes;
  size_t i = 0;
  while (i < in.size()) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    if (b == 0x1B) {
      if (i + 1 >= in.size()) break;
      if (in[i + 1] != '[') {
        i += 2;  // a two-byte escape: nothing on the screen
        continue;
      }
      size_t j = i + 2;
      while (j < in.size() && !(in[j] >= 0x40 && in[j] <= 0x7E)) ++j;
      if (j >= in.size()) break;
      control_sequence(s, in.substr(i + 2, j - i - 2), in[j]);
      i = j + 1;
    } else if (b == '\r') {
      s.col = 0;
      ++i;
    } else if (b == '\n') {
      line_feed(s);
      ++i;
    } else if (b == '\b') {
      if (s.col > 0) --s.col;
      ++i;
    } else if (b < 0x20) {
      ++i;
    } else {
      // The lead byte gives the character's length: 0xE2 starts one of 3 bytes. A character cut
      // off by the end of the input waits in pending.
      size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      if (i + n > in.size()) break;
      s.cells[s.row][s.col] = in.substr(i, n);
      // The cursor stays in the last column instead of wrapping, so further characters there
      // replace one another.
      if (s.col < s.cols - 1) ++s.col;
      i += n;
    }
  }
  in.erase(0, i);
}

std::string pty_screen_row(const PtyScreen& s, int row) {
  std::string text;
  if (row < 1 || row > s.rows) return text;
  for (const std::string& c : s.cells[row - 1]) text += c;
  return text;
}

std::string pty_screen_text(const PtyScreen& s) {
  std::string text;
  for (int r = 1; r <= s.rows; ++r) text += pty_screen_row(s, r) + "\n";
  return text;
}

}  // namespace e2e
