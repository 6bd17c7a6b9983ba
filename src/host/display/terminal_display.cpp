#include "host/display/terminal_display.h"

#include <stdlib.h>

#include "host/console/terminal.h"
#include "host/process/run_program.h"

namespace host {
namespace {

// Restores the terminal when the program ends past main (exit from anywhere).
void leave_at_exit() {
  terminal_leave();
}

}  // namespace

bool TerminalDisplay::open(std::string& error) {
  if (!console_open(console_, 0, 1)) {
    error = "the terminal on standard input cannot be used as the local screen";
    return false;
  }
  atexit(leave_at_exit);
  return true;
}

void TerminalDisplay::close() {
  if (console_.in_fd >= 0) console_close(console_, true);
}

void TerminalDisplay::poll_add(std::vector<pollfd>& fds) {
  console_poll_add(console_, fds);
}

void TerminalDisplay::poll_seen(const std::vector<pollfd>& fds, int64_t now_us) {
  console_poll_seen(console_, fds, now_us);
}

int64_t TerminalDisplay::service(int64_t now_us) {
  return console_service(console_, now_us);
}

void TerminalDisplay::paint(int64_t now_us) {
  console_paint(console_, now_us);
}

void TerminalDisplay::beep() {
  if (console_.alive) terminal_write("\a", 1);
}

int TerminalDisplay::run_program(const std::string& path) {
  console_suspend(console_);
  // The sysop's terminal is the shell's standard error as well as its input and output.
  int status = run_foreground(path, console_.in_fd, console_.out_fd);
  console_resume(console_);
  return status;
}

void TerminalDisplay::pause() {
  console_suspend(console_);
}

void TerminalDisplay::resume() {
  console_resume(console_);
}

void TerminalDisplay::terminal_resized() {
  if (console_.alive) console_resized(console_);
}

void TerminalDisplay::terminal_continued() {
  console_resume(console_);
}

}  // namespace host
