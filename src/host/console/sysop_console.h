// The sysop's terminal as the PC's screen and keyboard: keys read without waiting, decoded and
// handed to the BIOS buffer (with a backlog of our own, so that a paste loses nothing while the
// buffer is full), and the screen painted when it changed.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "host/console/key_decoder.h"
#include "host/console/screen_render.h"

namespace host {

struct SysopConsole {
  int in_fd = -1, out_fd = -1;
  bool alive = false;  // taken over and still there (not hung up)
  KeyDecoder decoder;
  std::deque<KeyStroke> backlog;  // keys the BIOS buffer had no room for yet
  TermView view;
  int rows = pc::kRows, cols = pc::kCols;
  uint64_t painted_generation = 0;
  bool must_paint = true;    // paint even if the PC's screen did not change
  bool input_ready = false;  // the last poll saw bytes waiting
  int64_t last_read_us = 0, last_paint_us = 0;
};

// Takes the terminal over; false when in_fd is not a terminal.
bool console_open(SysopConsole& c, int in_fd, int out_fd);
// Reads what the keyboard sent, without waiting, and decides keys whose wait has run out.
void console_read_keys(SysopConsole& c, int64_t now_us);
// Decided keys go to the BIOS buffer while it has room; Ctrl-Break goes to the PC at once.
void console_feed_keyboard(SysopConsole& c);
// Decoded keys into a backlog for the BIOS buffer; a Ctrl-Break goes to the PC at once and takes
// what was typed before it along, as the BIOS empties its buffer.
void keys_to_backlog(const std::vector<KeyStroke>& keys, std::deque<KeyStroke>& backlog);
// Keys of a backlog into the BIOS buffer while it has room.
void backlog_feed_keyboard(std::deque<KeyStroke>& backlog);
// Paints what changed on the PC's screen since the last paint.
void console_paint(SysopConsole& c, int64_t now_us);
// The terminal's size may have changed.
void console_resized(SysopConsole& c);
// Hands the terminal to another program, and takes it back with a full repaint.
void console_suspend(SysopConsole& c);
void console_resume(SysopConsole& c);
// Puts the terminal back; with leave_text, the PC screen's last text stays on the normal screen,
// as a PC's screen keeps what a program left on it.
void console_close(SysopConsole& c, bool leave_text);

// The PC's screen now.
void screen_image_capture(ScreenImage& image);
// The text rows of an image down to its last non-blank one, each without trailing blanks, as
// UTF-8 lines.
std::string screen_image_text(const ScreenImage& image);

}  // namespace host
