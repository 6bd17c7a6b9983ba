// A modem on a pseudo-terminal for whole-program tests. The door opens the terminal's slave side
// as its serial device; the test is the modem behind it: it reads what the door sends and types
// the caller's bytes on the master side, drives DCD, CTS, DSR and RI, and reads back what the
// door did with DTR and RTS, through the modem-line shim preloaded into the door, so the door's
// own modem-line calls run as they would on a serial port.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "modem/modem_lines.h"
#include "pty_harness.h"
#include "pty_screen.h"

namespace e2e {

class TestModem {
 public:
  // Keeps its shared record in dir. The modem answered a call: DCD, CTS and DSR on, and the BBS
  // left DTR and RTS on.
  explicit TestModem(const std::string& dir);
  ~TestModem();
  TestModem(const TestModem&) = delete;
  TestModem& operator=(const TestModem&) = delete;

  bool ready() const { return lines_ != nullptr; }
  // The path the door opens.
  const std::string& device() const { return device_; }
  // The settings that preload the modem into the door, for its environment.
  std::vector<std::string> environment() const;

  // A line the modem drives (TIOCM_CAR, TIOCM_CTS, TIOCM_DSR, TIOCM_RNG) on or off.
  void set_line(int line, bool on);
  // DTR and RTS (TIOCM_DTR, TIOCM_RTS) as the door left them, and after each change it made.
  int outputs() const { return lines_->outputs.load(); }
  std::vector<int> history() const;

  // The caller types these bytes.
  void send(const std::string& bytes);
  // Takes what the door sent so far, without waiting.
  void drain();
  std::string received;  // every byte the door sent
  // The caller's terminal after them, a BBS caller's: code page 437, each glyph above 127
  // shown as #.
  PtyScreen screen;

 private:
  int master_ = -1, slave_ = -1;  // the slave stays open, so the terminal outlives the door's use
  std::string device_, lines_file_;
  test_modem::ModemLines* lines_ = nullptr;
};

// Reads the sysop's terminal and the modem until done() holds; false when the timeout came first.
bool modem_wait(PtyRun& sysop, TestModem& modem, const std::function<bool()>& done,
                int timeout_ms);

}  // namespace e2e
