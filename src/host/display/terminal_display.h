// The sysop's terminal on standard input and output as the PC's screen and keyboard
// (ZIDIVOZO_DISPLAY=tty, see sysop_console.h). The sysop's program gets the terminal for as long
// as it runs, and the screen is painted whole when it comes back.
#pragma once
#include "host/console/sysop_console.h"
#include "host/display/display.h"

namespace host {

class TerminalDisplay : public Display {
 public:
  bool open(std::string& error) override;
  void close() override;
  void poll_add(std::vector<pollfd>& fds) override;
  void poll_seen(const std::vector<pollfd>& fds, int64_t now_us) override;
  int64_t service(int64_t now_us) override;
  void paint(int64_t now_us) override;
  bool watched() const override { return true; }
  void beep() override;
  int run_program(const std::string& path) override;
  void pause() override;
  void resume() override;
  void terminal_resized() override;
  void terminal_continued() override;
  bool owns_standard_output() const override { return true; }

 private:
  SysopConsole console_;
};

}  // namespace host
