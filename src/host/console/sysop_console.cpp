#include "host/console/sysop_console.h"

#include <errno.h>
#include <unistd.h>

#include <vector>

#include "host/console/terminal.h"
#include "host/wire/cp437.h"
#include "pc/keyboard.h"

namespace host {

bool console_open(SysopConsole& c, int in_fd, int out_fd) {
  if (!terminal_enter(in_fd, out_fd)) return false;
  c.in_fd = in_fd;
  c.out_fd = out_fd;
  c.alive = true;
  console_resized(c);
  return true;
}

void console_resized(SysopConsole& c) {
  int rows = 0, cols = 0;
  if (terminal_size(rows, cols)) {
    c.rows = rows;
    c.cols = cols;
  }
  c.must_paint = true;
}

void console_read_keys(SysopConsole& c, int64_t now_us) {
  c.last_read_us = now_us;
  c.input_ready = false;
  std::vector<KeyStroke> keys;
  uint8_t buf[4096];
  for (;;) {
    ssize_t n = read(c.in_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) c.alive = false;  // hung up
    if (n <= 0) break;
    key_decoder_feed(c.decoder, buf, static_cast<size_t>(n), now_us, keys);
    if (static_cast<size_t>(n) < sizeof buf) break;
  }
  key_decoder_flush(c.decoder, now_us, keys);
  keys_to_backlog(keys, c.backlog);
}

void keys_to_backlog(const std::vector<KeyStroke>& keys, std::deque<KeyStroke>& backlog) {
  for (const KeyStroke& k : keys) {
    if (k.ctrl_break) {
      backlog.clear();
      pc::keyboard_ctrl_break();
    } else {
      backlog.push_back(k);
    }
  }
}

void backlog_feed_keyboard(std::deque<KeyStroke>& backlog) {
  while (!backlog.empty() && pc::keyboard_free_slots() > 0) {
    pc::keyboard_push(backlog.front().scan, backlog.front().ch);
    backlog.pop_front();
  }
}

void console_feed_keyboard(SysopConsole& c) {
  backlog_feed_keyboard(c.backlog);
}

void screen_image_capture(ScreenImage& image) {
  for (int r = 0; r < pc::kRows; ++r) {
    for (int col = 0; col < pc::kCols; ++col) image.cells[r][col] = pc::video_cell(r, col);
  }
  image.cursor_row = pc::video_cursor_row();
  image.cursor_col = pc::video_cursor_col();
}

void console_paint(SysopConsole& c, int64_t now_us) {
  if (!c.alive) return;
  uint64_t generation = pc::video_generation();
  if (!c.must_paint && generation == c.painted_generation) return;
  c.last_paint_us = now_us;
  c.painted_generation = generation;
  c.must_paint = false;
  ScreenImage image;
  screen_image_capture(image);
  std::string out;
  render_screen(c.view, image, c.rows, c.cols, out);
  if (!out.empty() && !terminal_write(out.data(), out.size())) c.alive = false;
}

void console_suspend(SysopConsole& c) {
  if (!c.alive) return;
  c.must_paint = true;
  console_paint(c, c.last_paint_us);
  terminal_leave();
}

void console_resume(SysopConsole& c) {
  if (!c.alive) return;
  terminal_reenter();
  c.decoder = KeyDecoder{};
  term_view_forget(c.view);
  console_resized(c);
}

std::string screen_image_text(const ScreenImage& image) {
  std::vector<std::string> lines;
  size_t last = 0;
  for (int r = 0; r < pc::kRows; ++r) {
    int end = pc::kCols;
    while (end > 0 && (image.cells[r][end - 1].ch == ' ' || image.cells[r][end - 1].ch == 0)) --end;
    std::string line;
    for (int col = 0; col < end; ++col) line += cp437_utf8(image.cells[r][col].ch);
    lines.push_back(line);
    if (end > 0) last = lines.size();
  }
  std::string text;
  for (size_t i = 0; i < last; ++i) text += lines[i] + "\n";
  return text;
}

void console_close(SysopConsole& c, bool leave_text) {
  if (!c.alive) {
    terminal_leave();
    return;
  }
  c.must_paint = true;
  console_paint(c, c.last_paint_us);
  std::string text;
  if (leave_text) {
    ScreenImage image;
    screen_image_capture(image);
    text = screen_image_text(image);
  }
  terminal_leave(text.data(), text.size());
  c.alive = false;
}

}  // namespace host
