// The sysop's terminal as the PC's screen and keyboard: keys read without waiting when the poll
// found them (or, while the PC is busy and nobody polls, every kConsolePeriodUs), decoded and
// handed to the BIOS buffer through a backlog, and the screen painted when it changed.
#pragma once
#include <poll.h>

#include <cstdint>
#include <vector>

#include "host/console/console_view.h"
#include "host/console/key_backlog.h"

namespace host {

struct SysopConsole {
  int in_fd = -1, out_fd = -1;
  bool alive = false;  // taken over and still there (not hung up)
  ConsoleView view;
  KeyBacklog backlog;        // keys the BIOS buffer had no room for yet
  bool input_ready = false;  // the last poll saw bytes waiting
  int poll_index = -1;       // the keyboard's entry in the poll under way
  int64_t last_read_us = 0, last_paint_us = 0;
};

// Takes the terminal over; false when in_fd is not a terminal.
bool console_open(SysopConsole& c, int in_fd, int out_fd);
// The keyboard in the poll of an idle PC, and what the poll saw of it.
void console_poll_add(SysopConsole& c, std::vector<pollfd>& fds);
void console_poll_seen(SysopConsole& c, const std::vector<pollfd>& fds, int64_t now_us);
// At a safe point: the keys that came, into the BIOS buffer; the screen when a paint is due.
// Returns when it wants the next call, busy or asleep: at once while keys wait that the poll saw
// or that the BIOS buffer has room for, else the end of a key sequence's wait (a lone Esc to
// decide), else only with news (its periodic look while the PC is busy it keeps itself).
int64_t console_service(SysopConsole& c, int64_t now_us);
// Reads what the keyboard sent, without waiting, and decides keys whose wait has run out.
void console_read_keys(SysopConsole& c, int64_t now_us);
// Decided keys go to the BIOS buffer while it has room; Ctrl-Break goes to the PC at once.
void console_feed_keyboard(SysopConsole& c);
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

}  // namespace host
