// A modem and its caller for tests: the line behind a UART or a driver port, driven by the test.
// The caller's bytes wait until the PC takes them; what the door sends is kept; the modem's status
// lines are set by the test, and every change of DTR and RTS is recorded with its time on the PC's
// clock.
#pragma once
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "pc/serial_line.h"
#include "pc/outside.h"

namespace testing_pc {

class ScriptedModem : public pc::SerialLine {
 public:
  bool open() override;
  size_t receive(uint8_t* buffer, size_t max) override;
  size_t send_room() override;
  void send(const uint8_t* data, size_t n) override;
  pc::ModemInputs inputs() override { return lines; }
  void set_outputs(bool dtr, bool rts) override;
  // The test changes the lines between the PC's calls or in an event, which ends a sleep.
  bool inputs_change_with_events() override { return true; }
  bool take_break() override;
  // Untold unless the test has the line count its changes, as a host's wire does.
  uint64_t changes() override { return counts_changes ? change_count : kChangesUntold; }

  // The caller types these bytes.
  void caller_sends(const std::string& bytes);
  // The far end sends a break.
  void caller_sends_break() {
    ++breaks;
    changed();
  }
  // Something the port reads of the line changed: counted, and news for the PC, as a host's wire
  // does.
  void changed() {
    ++change_count;
    pc::outside_news();
  }
  // What the door sent so far, as text; sent_since(mark) from a position of it.
  std::string sent() const { return std::string(from_door.begin(), from_door.end()); }
  std::string sent_since(size_t mark) const { return sent().substr(mark); }

  pc::ModemInputs lines{true, true, true, false};    // carrier, CTS and DSR on
  size_t room = std::numeric_limits<size_t>::max();  // bytes the line takes before it is full
  bool open_fails = false;
  int opens = 0;
  int breaks = 0;  // not yet taken by the port
  // With counts_changes, the caller's bytes and breaks count as changes; a test that sets the
  // lines or the room counts its change itself.
  bool counts_changes = false;
  uint64_t change_count = 1;
  int receives = 0;  // how often the port looked for the caller's bytes

  std::deque<uint8_t> to_door;     // the caller's bytes not yet taken by the PC
  std::vector<uint8_t> from_door;  // every byte the door sent
  bool dtr = false, rts = false;
  struct Change {
    int64_t at_us;
    bool dtr, rts;
  };
  std::vector<Change> output_changes;  // each change of DTR or RTS, in order
};

}  // namespace testing_pc
