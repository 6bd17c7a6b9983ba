#include "pc/video.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {
namespace {

constexpr uint16_t kCursorShape = 0x0607;  // underline cursor of colour text mode

struct Video {
  Cell cells[kRows][kCols];
  int row = 0, col = 0;
  uint64_t generation = 0;
};

Video video;

void changed() {
  ++video.generation;
}

// Scrolls rows top..bottom, columns left..right up by lines; lines 0 or at least the window's
// height blanks it. The window is already on the screen.
void scroll_up(int top, int left, int bottom, int right, int lines, uint8_t attr) {
  int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      video.cells[r][c] = r + lines <= bottom ? video.cells[r + lines][c] : Cell{' ', attr};
    }
  }
  changed();
}

void set_cursor(int row, int col) {
  // A position off the screen is taken as the nearest one on it, so that every later write
  // lands inside the cell buffer.
  video.row = std::clamp(row, 0, kRows - 1);
  video.col = std::clamp(col, 0, kCols - 1);
  changed();
}

void line_feed() {
  if (video.row < kRows - 1) {
    ++video.row;
    changed();
    return;
  }
  // The BIOS fills the new bottom line with the attribute under the cursor.
  scroll_up(0, 0, kRows - 1, kCols - 1, 1, video.cells[video.row][video.col].attr);
}

void teletype(uint8_t ch) {
  switch (ch) {
    case 7:
      outside().beep();
      return;
    case 8:
      if (video.col > 0) --video.col;
      changed();
      return;
    case 10:
      line_feed();
      return;
    case 13:
      video.col = 0;
      changed();
      return;
    default:
      break;
  }
  video.cells[video.row][video.col].ch = ch;
  changed();
  if (++video.col < kCols) return;
  video.col = 0;
  line_feed();
}

// Function 09h: the copies run on from the cursor through the following cells of screen memory,
// that is onto the next rows, and stop at the end of the screen.
void write_cells(uint8_t ch, uint8_t attr, int count) {
  int at = video.row * kCols + video.col;
  int end = std::min(at + count, kRows * kCols);
  for (; at < end; ++at) video.cells[at / kCols][at % kCols] = Cell{ch, attr};
  changed();
}

}  // namespace

void bios_video_int(Regs& regs) {
  switch (ah(regs)) {
    case 0x02:
      if (bh(regs) == 0) set_cursor(dh(regs), dl(regs));
      break;
    case 0x03:
      set_dh(regs, static_cast<uint8_t>(video.row));
      set_dl(regs, static_cast<uint8_t>(video.col));
      regs.cx = kCursorShape;
      break;
    case 0x06: {
      int top = ch(regs), left = cl(regs);
      int bottom = std::min<int>(dh(regs), kRows - 1);
      int right = std::min<int>(dl(regs), kCols - 1);
      if (top <= bottom && left <= right) scroll_up(top, left, bottom, right, al(regs), bh(regs));
      break;
    }
    case 0x08: {
      const Cell& cell = video.cells[video.row][video.col];
      regs.ax = hilo(cell.attr, cell.ch);
      break;
    }
    case 0x09:
      if (bh(regs) == 0) write_cells(al(regs), bl(regs), regs.cx);
      break;
    case 0x0E:
      teletype(al(regs));
      break;
    default:
      break;  // the door asks for nothing else
  }
}

const Cell& video_cell(int row, int col) {
  return video.cells[std::clamp(row, 0, kRows - 1)][std::clamp(col, 0, kCols - 1)];
}

int video_cursor_row() {
  return video.row;
}
int video_cursor_col() {
  return video.col;
}
uint64_t video_generation() {
  return video.generation;
}

bool screen_watched() {
  return outside().screen_watched();
}

void video_reset() {
  uint64_t generation = video.generation;
  video = Video{};
  // A host comparing generations must see the reset as a change.
  video.generation = generation + 1;
}

}  // namespace pc
