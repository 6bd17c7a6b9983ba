// Closing a remote run on a UART with a scripted modem: the goodbye to the caller, the lost
// carrier with its local-only message and the modem taken off hook, and held output thrown away.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "door/door_open.h"
#include "door_fixture.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/regs.h"
#include "pc/uart.h"
#include "pc/wait.h"
#include "serial/com_io.h"
#include "serial/com_port.h"
#include "serial/com_queue.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "support/scripted_modem.h"
#include "term/sysop.h"

namespace door_test {
namespace {

using testing_pc::kSecond;
using testing_pc::screen_row;

bool screen_shows(const std::string& text) {
  for (int row = 1; row <= 23; ++row)
    if (screen_row(row).find(text) != std::string::npos) return true;
  return false;
}

// A caller on COM2 at 14400 (the DOOR.SYS of the fixture), the door's settings as the game makes
// them.
class RemoteClose : public DoorTest {
 protected:
  void SetUp() override {
    pc::uart_install(0x2F8, 3, pc::UartChip::i16550a, &modem);
    write_file("DOOR.SYS", crlf(door_sys_lines()));
    door_state.close_color = 10;
    door_state.offhook_at_close = 1;
    std::strcpy(path_, "DOOR.SYS");
    ASSERT_EQ(door_open(path_, nullptr), DOOR_OPEN_OK);
    ASSERT_EQ(com_port.port_open, 1);
    mark_ = modem.sent().size();
    modem.output_changes.clear();
  }
  void run_until_must_end() {
    for (int i = 0; i < 10000 && !door_state.must_end; ++i) pc::idle();
  }
  std::string sent_at_close() const { return modem.sent_since(mark_); }

  testing_pc::ScriptedModem modem;
  char path_[16] = "";
  size_t mark_ = 0;
};

// The goodbye's colour is the last the caller is sent, so the attributes are reset after it: the
// caller's terminal is not left in bold green.
TEST_F(RemoteClose, ANormalEndSaysGoodbyeInColourAndLeavesTheLineUp) {
  door_close();
  EXPECT_EQ(sent_at_close(), "\r\n\x1b[1;32mReturning to system, Please wait...      \r\n\x1b[0m");
  EXPECT_TRUE(screen_shows("Returning to system, Please wait..."));
  EXPECT_TRUE(modem.output_changes.empty()) << "DTR was never lowered";
  EXPECT_TRUE(modem.dtr);
}

TEST_F(RemoteClose, ACallerWithoutColourIsSentNoAttributes) {
  door_state.color_on = 0;
  door_close();
  EXPECT_EQ(sent_at_close(), "\r\nReturning to system, Please wait...      \r\n");
}

TEST_F(RemoteClose, TheSysopsEndStillDeliversTheWholeGoodbye) {
  door_state.must_end = 1;
  door_state.exit_reason = EXIT_SYSOP;
  modem.room = 0;  // the line takes nothing for a second
  wiring().after(kSecond, [&] { modem.room = std::numeric_limits<size_t>::max(); });
  door_close();
  EXPECT_EQ(sent_at_close(),
            "\r\n\x1b[1;32m\r\n\aSysop has requested your return to the board...\x1b[0m");
  EXPECT_EQ(door_state.must_end, 1) << "put back after the shutdown";
}

TEST_F(RemoteClose, TheEndsTheDoorDecidesReachTheCallerWithTheirMessage) {
  struct {
    uint8_t reason;
    const char* sent;
  } cases[] = {
      {EXIT_TIME_EXPIRED, "\r\n\x1b[1;32m\r\n\a Returning to system, time Expired!\x1b[0m"},
      {EXIT_KEYBOARD_TIMEOUT, "\r\n\x1b[1;32m\r\n\aAutomatic disconnect, Keyboard Timeout!\x1b[0m"},
  };
  bool first = true;
  for (auto c : cases) {
    if (!first) {  // a run opened afresh for each case
      testing_pc::reset_door_records();
      SetUp();
    }
    first = false;
    door_state.must_end = 1;
    door_state.exit_reason = c.reason;
    door_close();
    EXPECT_EQ(sent_at_close(), c.sent) << int{c.reason};
    EXPECT_TRUE(modem.output_changes.empty()) << "the line is left up";
  }
}

TEST_F(RemoteClose, ALostCarrierIsShownLocallyAndTheModemIsTakenOffHook) {
  door_state.display_on = 0;  // the sysop had the display off
  modem.lines.dcd = false;
  run_until_must_end();
  ASSERT_EQ(com_port.carrier_lost, 1);
  const int64_t t0 = wiring().now();
  door_close();

  EXPECT_EQ(sent_at_close(), "ATH1\r") << "no closing message to a caller who is gone";
  EXPECT_TRUE(screen_shows("CARRIER LOST!!"));
  EXPECT_EQ(door_state.display_on, 1);
  EXPECT_EQ(door_state.exit_reason, EXIT_CARRIER_LOST);
  ASSERT_GE(modem.output_changes.size(), 2u);
  EXPECT_FALSE(modem.output_changes[0].dtr);
  const int64_t low = modem.output_changes[1].at_us - modem.output_changes[0].at_us;
  EXPECT_GE(low, 2 * kSecond);
  EXPECT_LT(low, 2 * kSecond + kSecond / 18) << "give or take a tick";
  EXPECT_TRUE(modem.dtr) << "DTR as saved at set-up";
  EXPECT_FALSE(modem.rts) << "RTS off after a lost carrier";
  EXPECT_LT(wiring().now() - t0, 4 * kSecond);
}

TEST_F(RemoteClose, OutputHeldWhenTheCarrierWentIsThrownAwayWithoutAHangUp) {
  modem.lines.cts = false;  // the modem holds the door's output, then loses the caller
  wiring().after(2 * kSecond, [&] { modem.lines.dcd = false; });
  const std::string board(3000, '#');
  com_send_string(board.c_str());
  ASSERT_EQ(door_state.must_end, 1);
  ASSERT_EQ(com_port.tx_blocked, 1);
  ASSERT_GT(tx_queue.count, 0);
  door_close();

  EXPECT_EQ(tx_queue.count, 0);
  EXPECT_EQ(tx_queue.read_index, 0);
  EXPECT_EQ(tx_queue.write_index, 0);
  EXPECT_EQ(com_port.xoff_held, 0);
  EXPECT_EQ(sent_at_close(), "") << "neither the held output nor a modem command";
  for (const auto& change : modem.output_changes) EXPECT_TRUE(change.dtr) << "no hang-up";
  EXPECT_TRUE(screen_shows("CARRIER LOST!!")) << "lost while sending is a lost carrier too";
}

// A caller who stalls the door's output, then the sysop's F8 while the door waits to send more:
// the run ends within the line's ten seconds with the sysop's reason, the goodbye offered to the
// line. The caller holds XOFF for ever, or stopped reading and keeps typing: the line takes
// nothing from the start (the transmitter never asks for bytes), or the caller's window fills
// while the output leaves in whole bursts (the transmitter stays busy).
TEST_F(RemoteClose, TheSysopEndsARunWhoseCallerStalledTheOutput) {
  enum Stall { kXoff, kTakesNothing, kWindowFills };
  for (Stall stall : {kXoff, kTakesNothing, kWindowFills}) {
    SCOPED_TRACE(stall);
    if (stall != kXoff) {
      testing_pc::reset_door_records();
      SetUp();
      for (int s = 1; s < 60; ++s) wiring().after(s * kSecond, [&] { modem.caller_sends("a"); });
    }
    switch (stall) {
      case kXoff:
        modem.caller_sends("\x13");
        break;
      case kTakesNothing:
        modem.room = 0;
        break;
      case kWindowFills:
        // The modem holds the output a moment, so that it leaves in whole bursts when CTS rises.
        modem.lines.cts = false;
        wiring().after(kSecond, [&] { modem.lines.cts = true; });
        modem.room = 500;
        break;
    }
    const int64_t f8_at = wiring().now() + 5 * kSecond;
    wiring().at(f8_at, [] { testing_pc::type_scan(SCAN_F8); });
    const std::string board(3000, '#');
    com_send_string(board.c_str());
    ASSERT_EQ(door_state.must_end, 1);
    EXPECT_EQ(door_state.exit_reason, EXIT_SYSOP);
    EXPECT_LT(wiring().now() - f8_at, kSecond) << "F8 is seen while the door waits to send";

    door_close();
    EXPECT_LT(wiring().now() - f8_at, 11 * kSecond);
    EXPECT_EQ(door_state.exit_reason, EXIT_SYSOP);
    EXPECT_EQ(com_port.hooks_installed, 0);
    if (stall == kXoff) {
      const std::string goodbye = "\r\n\aSysop has requested your return to the board...\x1b[0m";
      const std::string sent = sent_at_close();
      ASSERT_GE(sent.size(), goodbye.size());
      EXPECT_EQ(sent.substr(sent.size() - goodbye.size()), goodbye) << "offered to the line";
      EXPECT_LT(sent.size(), board.size()) << "the stalled output was let go";
    }
  }
}

// A second signal while the end waits on a stalled caller holds Ctrl-Break down: the end waits
// no longer, neither for the stalled output (held by XOFF, or a line that takes nothing) nor for
// the goodbye behind it.
TEST_F(RemoteClose, ABreakHeldDownEndsTheWaitOnAStalledCallerAtOnce) {
  for (bool xoff : {true, false}) {
    SCOPED_TRACE(xoff ? "XOFF held" : "the line takes nothing");
    if (!xoff) {
      testing_pc::reset_door_records();
      pc::keyboard_reset();  // the break let go
      SetUp();
    }
    if (xoff) {
      modem.caller_sends("\x13");
      for (int i = 0; i < 100 && !com_port.xoff_held; ++i) pc::idle();
      ASSERT_EQ(com_port.xoff_held, 1);
    } else {
      modem.room = 0;
    }
    door_state.must_end = 1;  // the first break
    door_state.exit_reason = EXIT_SYSOP;
    const std::string board(3000, '#');
    com_send_string(board.c_str());
    ASSERT_GT(tx_queue.count, 0);
    const int64_t held_at = wiring().now() + kSecond;
    wiring().at(held_at, [] { pc::keyboard_hold_ctrl_break(); });
    // Once the door has given its break routine back, DOS's own ends the program at its next
    // look for the break.
    try {
      door_close();
    } catch (const pc::ProgramEnd&) {}
    EXPECT_LT(wiring().now() - held_at, kSecond / 5);
    EXPECT_EQ(com_port.hooks_installed, 0);
  }
}

// A multiport driver whose output never drains and whose carrier goes when told.
bool multiport_carrier = true;
int multiport_free_calls = 0;
void stuck_multiport(pc::Regs& r) {
  static const char kName[] = "DIGI";
  switch (pc::ah(r)) {
    case 0x06:
      r.es_bx = kName;
      break;
    case 0x12:
      ++multiport_free_calls;
      r.ax = static_cast<uint16_t>(500 - multiport_free_calls);  // less than at open, ever
      break;
    case 0x03:
    case 0x05:
      r.ax = multiport_carrier ? 0x2090 : 0x2010;
      break;
    default:
      break;
  }
}

// A remote run on that driver's port 0, its carrier up.
void open_on_stuck_multiport() {
  write_file("DOOR.SYS", crlf(door_sys_lines()));
  pc::set_vector(0x14, stuck_multiport);
  multiport_carrier = true;
  char path[] = "DOOR.SYS";
  ASSERT_EQ(door_open(path, "PORT:D:1"), DOOR_OPEN_OK);
  ASSERT_EQ(com_port.mode, PortMode::multiport);
}

TEST_F(DoorTest, AMultiportRunEndingOnALostCarrierDoesNotWaitForItsOutput) {
  ASSERT_NO_FATAL_FAILURE(open_on_stuck_multiport());
  multiport_carrier = false;
  for (int i = 0; i < 10000 && !door_state.must_end; ++i) pc::idle();
  ASSERT_EQ(com_port.carrier_lost, 1);
  const int calls_before = multiport_free_calls;
  door_close();
  EXPECT_EQ(multiport_free_calls - calls_before, 1) << "the run must end: the wait stops at once";
  EXPECT_EQ(com_port.hooks_installed, 0);
}

// A normal end on a multiport line that takes nothing more: the close waits ten seconds for the
// output to move, idling, then hands the line back.
TEST_F(DoorTest, AMultiportCloseGivesUpOnOutputThatNeverMoves) {
  ASSERT_NO_FATAL_FAILURE(open_on_stuck_multiport());
  const int64_t start = wiring().now();
  const int calls_before = multiport_free_calls;
  door_close();
  const int64_t waited = wiring().now() - start;
  EXPECT_GE(waited, 10 * testing_pc::kSecond);
  EXPECT_LT(waited, 11 * testing_pc::kSecond);
  EXPECT_LT(multiport_free_calls - calls_before, 400) << "the wait idles between its looks";
  EXPECT_EQ(com_port.hooks_installed, 0);
  EXPECT_EQ(door_state.exit_reason, 0);
}

}  // namespace
}  // namespace door_test
