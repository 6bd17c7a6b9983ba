#include "host/console/console_view.h"

#include <algorithm>
#include <vector>

#include "pc/video.h"
#include "text/cp437.h"

namespace host {

int64_t console_service_due(bool keys_waiting, int64_t now_us, int64_t key_deadline_us) {
  if (keys_waiting) return now_us;
  return key_deadline_us >= 0 ? key_deadline_us : INT64_MAX;
}

bool view_outdated(const ConsoleView& v, uint64_t generation) {
  return v.must_paint || v.painted_generation != generation;
}

void view_paint(ConsoleView& v, const ScreenImage& image, uint64_t generation, std::string& out) {
  render_screen(v.view, image, v.rows, v.cols, out);
  v.painted_generation = generation;
  v.must_paint = false;
}

void view_forget(ConsoleView& v) {
  term_view_forget(v.view);
  v.must_paint = true;
}

void view_resize(ConsoleView& v, int rows, int cols) {
  v.rows = rows;
  v.cols = cols;
  v.must_paint = true;
}

void screen_image_capture(ScreenImage& image) {
  for (int r = 0; r < pc::kRows; ++r) {
    for (int col = 0; col < pc::kCols; ++col) image.cells[r][col] = pc::video_cell(r, col);
  }
  image.cursor_row = pc::video_cursor_row();
  image.cursor_col = pc::video_cursor_col();
}

std::string screen_image_text(const ScreenImage& image) {
  std::vector<std::string> lines;
  size_t last = 0;
  for (int r = 0; r < pc::kRows; ++r) {
    int end = pc::kCols;
    while (end > 0 && (image.cells[r][end - 1].ch == ' ' || image.cells[r][end - 1].ch == 0)) --end;
    std::string line;
    for (int col = 0; col < end; ++col) line += text::cp437_utf8(image.cells[r][col].ch);
    lines.push_back(line);
    if (end > 0) last = lines.size();
  }
  std::string text;
  for (size_t i = 0; i < last; ++i) text += lines[i] + "\n";
  return text;
}

}  // namespace host
