// The PC's local screen and keyboard as this machine gives them, in one of three kinds (see
// display_make.h): none, the sysop's terminal, or consoles attached over a socket. As a wire
// does for a serial line, a display tells the host loop what to wait for while the PC idles
// and when to wake it, moves its bytes at safe points, and paints the PC's screen before the PC
// sleeps; the host loop names no kind.
#pragma once
#include <poll.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class Display {
 public:
  virtual ~Display() = default;

  // Takes the terminal over or makes the socket; false with a message for the sysop.
  virtual bool open(std::string& error) = 0;
  // Paints the last screen and lets everything go (the terminal keeps the screen's text).
  virtual void close() = 0;

  // What it waits for while the PC idles, appended to fds, and what the wait saw of it.
  virtual void poll_add(std::vector<pollfd>& fds) = 0;
  virtual void poll_seen(const std::vector<pollfd>& fds, int64_t now_us) = 0;
  // At a safe point: reads what came, hands keys to the BIOS buffer, paints when a paint is due.
  // Returns when it wants the next call, busy or asleep (see pc::Outside::service): at once when
  // keys wait that the BIOS buffer has room for, when a key sequence cut short is to be decided,
  // else INT64_MAX (only with news).
  virtual int64_t service(int64_t now_us) = 0;
  // Before the PC sleeps: paints what changed on its screen.
  virtual void paint(int64_t now_us) = 0;
  // Whether anyone sees the screen now: the sysop's terminal always, consoles while one is
  // attached, no screen never.
  virtual bool watched() const = 0;
  // The speaker sounded.
  virtual void beep() = 0;
  // Runs the sysop's program (the command processor) where the sysop sees it, and waits for it;
  // its exit status or -1.
  virtual int run_program(const std::string& path) = 0;

  // The PC stands still a while (a wire waits for its caller): a terminal goes back to the sysop
  // meanwhile, so that the wait's notice shows and Ctrl-C is a signal.
  virtual void pause() {}
  virtual void resume() {}
  // The program's own terminal changed its size, or is back after the program was stopped.
  virtual void terminal_resized() {}
  virtual void terminal_continued() {}
  // Whether the program's standard output is this display's terminal, and so not a place for
  // DOS standard output to be redirected to.
  virtual bool owns_standard_output() const { return false; }
};

}  // namespace host
