// No local screen or keyboard (ZIDIVOZO_DISPLAY=none): the PC's screen is drawn for nobody, and
// the sysop's program runs in the foreground on the program's own standard input and output.
#pragma once
#include "host/display/display.h"

namespace host {

class NoDisplay : public Display {
 public:
  bool open(std::string&) override { return true; }
  void close() override {}
  void poll_add(std::vector<pollfd>&) override {}
  void poll_seen(const std::vector<pollfd>&, int64_t) override {}
  int64_t service(int64_t) override { return INT64_MAX; }
  void paint(int64_t) override {}
  bool watched() const override { return false; }
  void beep() override {}
  int run_program(const std::string& path) override;
};

}  // namespace host
