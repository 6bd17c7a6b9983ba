// The fossil and multiport modes against a recording driver on int 14h: the exact calls of every
// serial operation, and what the door makes of the answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serial/com_io.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_setup.h"
#include "serial/tick.h"
#include "serial_fixture.h"
#include "state/door_state.h"
#include "support/local_run.h"

namespace serial_test {
namespace {

using Calls = std::vector<DriverCall>;
using testing_pc::kSecond;
// One timer tick, 65536 / 1193182 s, rounded up to a whole microsecond. It is the slack allowed
// where a wait may end a tick late.
constexpr int64_t kTickUs = 54'926;

// Runs the door against a driver that records each call as {AX, DX}: function in AH, argument in
// AL, port in DX. A test replaces driver.answer to script the replies, then compares driver.take()
// with the exact list. take() also empties the record, so the next comparison starts afresh.
class DriverPath : public SerialTest {
 protected:
  // A run on driver port `port` (what DX carries), opened through the PORT setting.
  void open_fossil(const char* setting = "PORT:F:2") {
    driver.answer = answer_as_fossil;
    ASSERT_EQ(com_parse_port_setting("", setting), DOOR_OPEN_OK);
    com_open(door_state.com_number);
    driver.take();
  }
  // Unlike the fossil setting, the number goes to DX as it stands: PORT:D:3 is port 3.
  void open_multiport(const char* setting = "PORT:D:3") {
    driver.answer = answer_as_multiport;
    ASSERT_EQ(com_parse_port_setting("", setting), DOOR_OPEN_OK);
    com_open(door_state.com_number);
    driver.take();
  }
  RecordingDriver driver;
};

TEST_F(DriverPath, OpeningAFossilRunTouchesNoUart) {
  // A UART is put there although the run does not need it, so that opening it by mistake would be
  // seen in modem.opens.
  install_uart();
  open_fossil();
  EXPECT_EQ(modem.opens, 0);
  EXPECT_EQ(com_port.hooks_installed, 1);
  EXPECT_EQ(com_port.port_open, 1);
}

TEST_F(DriverPath, FossilSendsEachByteWithFunction01) {
  open_fossil();
  com_send_byte('a');
  com_send_string("bc");
  com_send_raw(7);
  // The string goes byte by byte through the same function as single bytes, 'b' as 0162h and 'c'
  // as 0163h, with no status call in between.
  EXPECT_EQ(driver.take(), (Calls{{0x0161, 1}, {0x0162, 1}, {0x0163, 1}, {0x0107, 1}}));
  door_state.local_mode = 1;
  com_send_byte('d');
  com_send_string("ef");
  EXPECT_TRUE(driver.take().empty()) << "a local run sends nothing";
}

TEST_F(DriverPath, FossilLookAheadOfFFFFhIsNothingAndAnyOtherIsAByte) {
  open_fossil();
  uint16_t look_ahead = 0xFFFF;
  // The lambda reads look_ahead by reference, so each assignment below changes the next answer
  // without a new script.
  driver.answer = [&](pc::Regs& r) {
    if (pc::ah(r) == 0x0C) r.ax = look_ahead;
    if (pc::ah(r) == 0x02) r.ax = 0x0041;
  };
  EXPECT_EQ(com_byte_ready(), 0);
  look_ahead = 0x0000;  // a waiting NUL
  EXPECT_EQ(com_byte_ready(), 1);
  look_ahead = 0x0041;
  EXPECT_NE(com_byte_ready(), 0);
  tick_state.idle_minutes = 4;
  tick_state.idle_seconds = 30;
  EXPECT_EQ(com_get_byte(), 'A');
  EXPECT_EQ(tick_state.idle_minutes, 0) << "a byte taken from the driver is activity";
  EXPECT_EQ(tick_state.idle_seconds, 0);
  // Three looks ahead and one read: com_get_byte fetches straight away, without looking ahead
  // first.
  EXPECT_EQ(driver.take(), (Calls{{0x0C00, 1}, {0x0C00, 1}, {0x0C00, 1}, {0x0200, 1}}));
}

TEST_F(DriverPath, LineStatusReadsTheDriversModemStatusAndLeavesDtrAlone) {
  open_fossil();
  // In AL, 80h is DCD, 20h DSR and 10h CTS. 98h has carrier and CTS, which gives 0; 28h has
  // neither, which gives 3.
  uint8_t status = 0x98;
  driver.answer = [&](pc::Regs& r) {
    if (pc::ah(r) == 0x03) r.ax = pc::hilo(0x60, status);
  };
  // Still 0 at the end: with a driver the status call reads only, whereas on a UART it drives DTR
  // on.
  com_port.dtr_on = 0;
  EXPECT_EQ(com_line_status(), 0);
  status = 0x28;  // DSR; CTS and DCD off
  EXPECT_EQ(com_line_status(), 3);
  EXPECT_EQ(com_port.tx_blocked, 1);
  EXPECT_EQ(com_port.dsr, 1);
  EXPECT_EQ(com_port.dcd, 0);
  EXPECT_EQ(com_port.dtr_on, 0);
  EXPECT_EQ(driver.take(), (Calls{{0x0300, 1}, {0x0300, 1}}));
}

TEST_F(DriverPath, FossilDtrAndTheWaitsThatReturnAtOnce) {
  open_fossil();
  com_lower_dtr();
  // dtr_on follows the request itself. No status call is in the list below, so the driver is not
  // asked whether the line really moved.
  EXPECT_EQ(com_port.dtr_on, 0);
  com_raise_dtr();
  EXPECT_EQ(com_port.dtr_on, 1);
  const int64_t t0 = machine.wiring.now();
  EXPECT_EQ(com_wait_tx_drained(), 0);
  com_wait_transmitter_empty();
  EXPECT_EQ(machine.wiring.now(), t0);
  EXPECT_EQ(driver.take(), (Calls{{0x0600, 1}, {0x0601, 1}}));
}

TEST_F(DriverPath, FossilHangUpLowersDtrForTwoSecondsThenSendsTheCommand) {
  open_fossil("PORT:F:1");
  door_state.must_end = 1;  // as after a lost carrier, which the tick no longer watches
  com_port.carrier_lost = 1;
  const int64_t t0 = machine.wiring.now();
  // The time of each call since t0, in the order of the list below: DTR down, DTR up, then the
  // characters of the command.
  std::vector<int64_t> at;
  driver.answer = [&](pc::Regs&) { at.push_back(machine.wiring.now() - t0); };
  com_hang_up();
  EXPECT_EQ(driver.take(), (Calls{{0x0600, 0},
                                  {0x0601, 0},
                                  {0x0141, 0},
                                  {0x0154, 0},
                                  {0x0148, 0},
                                  {0x0131, 0},
                                  {0x010D, 0}}));
  // Two seconds between lowering and raising DTR, then one second before the A, each with at most
  // a tick more.
  EXPECT_GE(at[1] - at[0], 2 * kSecond);
  EXPECT_LT(at[1] - at[0], 2 * kSecond + kTickUs);
  EXPECT_GE(at[2] - at[1], 1 * kSecond);
  EXPECT_LT(at[2] - at[1], 1 * kSecond + kTickUs);
}

TEST_F(DriverPath, FossilCloseLetsOutputLeaveThenDeactivatesAsItWasActivated) {
  open_fossil();
  com_close();
  EXPECT_EQ(driver.take(), (Calls{{0x0800, 1}, {0x1D00, 1}}));
  EXPECT_EQ(com_port.port_open, 0);

  // A second run in the same test, with a driver that gives the fossil signature 1954h to AX =
  // 0400h alone. It is then closed with 05h instead of 1Dh, so the door must remember which
  // activation was accepted.
  testing_pc::reset_door_records();
  door_state.local_mode = 0;
  driver.answer = [](pc::Regs& r) {
    if (r.ax == 0x0400) r.ax = 0x1954;
  };
  ASSERT_EQ(com_parse_port_setting("", "PORT:F:1"), DOOR_OPEN_OK);
  com_open(door_state.com_number);
  driver.take();
  com_close();
  EXPECT_EQ(driver.take(), (Calls{{0x0800, 0}, {0x0500, 0}})) << "accepted at 0400h";
}

TEST_F(DriverPath, TheTickWatchesAFossilCarrierWithFunction03) {
  open_fossil();
  bool carrier = true;
  driver.answer = [&](pc::Regs& r) {
    // The two answers differ in 80h of AL, the carrier bit.
    if (pc::ah(r) == 0x03) r.ax = carrier ? 0x6098 : 0x6018;
  };
  run_ticks(10);
  EXPECT_EQ(driver.take(), (Calls{{0x0300, 1}})) << "the first check, 10 interrupts in";
  carrier = false;
  // A check every 9 interrupts after the first, so 90 interrupts make exactly the ten misses that
  // end the run.
  run_ticks(9 * 10);
  EXPECT_EQ(tick_state.carrier_misses, 10);
  EXPECT_EQ(door_state.must_end, 1);
  EXPECT_EQ(door_state.exit_reason, EXIT_CARRIER_LOST);
}

TEST_F(DriverPath, MultiportDropsAByteThatFindsNoRoom) {
  open_multiport();
  bool room = false;
  driver.answer = [&](pc::Regs& r) {
    // The answers differ in 2000h, the bit of AH that says the transmitter can take a byte;
    // carrier and CTS are on in both.
    if (pc::ah(r) == 0x03) r.ax = room ? 0x2091 : 0x0091;
  };
  com_send_byte('x');
  EXPECT_EQ(driver.take(), (Calls{{0x0300, 3}})) << "no 01h call";
  room = true;
  com_send_byte('y');
  EXPECT_EQ(driver.take(), (Calls{{0x0300, 3}, {0x0179, 3}}));
  com_send_raw(7);
  EXPECT_EQ(driver.take(), (Calls{{0x0107, 3}})) << "the bell goes without a room test";
}

TEST_F(DriverPath, MultiportTimeOutRepeatsTheSameByteUntilTheRunMustEnd) {
  open_multiport();
  int time_outs = 2;
  driver.answer = [&](pc::Regs& r) {
    // 8000h is the time-out bit. With time_outs at 2, 'a' fails twice and passes on the third
    // call, and 'b' passes at once.
    if (pc::ah(r) == 0x01) r.ax = time_outs-- > 0 ? 0x8000 : 0x0000;
  };
  com_send_string("ab");
  EXPECT_EQ(driver.take(), (Calls{{0x0161, 3}, {0x0161, 3}, {0x0161, 3}, {0x0162, 3}}));

  // Far more time-outs than needed, so it is must_end that stops the string: 'c' is tried once and
  // 'd' not at all.
  time_outs = 1000;
  door_state.must_end = 1;
  com_send_string("cd");
  EXPECT_EQ(driver.take(), (Calls{{0x0163, 3}})) << "the string stops at the first time-out";
}

TEST_F(DriverPath, MultiportReceivesAndReportsItsLine) {
  open_multiport();
  driver.answer = [](pc::Regs& r) {
    if (pc::ah(r) == 0x0A) r.ax = 2;
    if (pc::ah(r) == 0x02) r.ax = 0x0000;  // a NUL
    if (pc::ah(r) == 0x03) r.ax = 0x2080;  // carrier, CTS off
  };
  // The driver's count comes back as it is, here 2, so a caller should test for nonzero and not
  // for 1.
  EXPECT_EQ(com_byte_ready(), 2);
  EXPECT_EQ(com_get_byte(), 0);
  EXPECT_EQ(com_line_status(), 1);
  EXPECT_EQ(driver.take(), (Calls{{0x0A00, 3}, {0x0200, 3}, {0x0300, 3}}));
}

TEST_F(DriverPath, MultiportDtrIsWhatTheDriverReportsBack) {
  open_multiport();
  uint8_t dtr_bit = 0;
  driver.answer = [&](pc::Regs& r) {
    // DTR is bit 0 of AL. Each DTR call is followed by a status call, and dtr_on takes what that
    // reports, not what was asked for.
    if (pc::ah(r) == 0x03) r.ax = pc::hilo(0x20, static_cast<uint8_t>(0x90 | dtr_bit));
  };
  dtr_bit = 1;
  com_port.dtr_on = 0;
  com_raise_dtr();
  EXPECT_EQ(com_port.dtr_on, 1);
  dtr_bit = 1;  // a driver that did not lower it
  com_lower_dtr();
  EXPECT_EQ(com_port.dtr_on, 1);
  EXPECT_EQ(driver.take(), (Calls{{0x1300, 3}, {0x0300, 3}, {0x0B00, 3}, {0x0300, 3}}));
}

TEST_F(DriverPath, TheTickWatchesAMultiportCarrierWith0500h) {
  open_multiport();
  // Checks fall at interrupts 10 and 19, hence two calls. 05h asks for the carrier here, while in
  // fossil mode it deactivates the driver.
  run_ticks(10 + 9);
  EXPECT_EQ(driver.take(), (Calls{{0x0500, 3}, {0x0500, 3}}));
  EXPECT_EQ(tick_state.carrier_misses, 0);
}

TEST_F(DriverPath, MultiportCloseWaitsUntilTheFreeSpaceIsBackOrTheRunMustEnd) {
  open_multiport();
  // Each question adds 495, so the third answer is the first to reach the 1000 free at opening,
  // and the wait ends there.
  int16_t free_space = 10;
  driver.answer = [&](pc::Regs& r) {
    if (pc::ah(r) == 0x12) {
      r.ax = static_cast<uint16_t>(free_space);
      free_space = static_cast<int16_t>(free_space + 495);
    }
  };
  com_close();
  EXPECT_EQ(driver.take(), (Calls{{0x1200, 3}, {0x1200, 3}, {0x1200, 3}})) << "10, 505, 1000";

  testing_pc::reset_door_records();
  door_state.local_mode = 0;
  open_multiport();
  driver.answer = [](pc::Regs& r) {
    // As an unsigned number this would be 65531, more than at opening, and the wait would look
    // finished.
    if (pc::ah(r) == 0x12) r.ax = static_cast<uint16_t>(-5);  // signed: less than at open
  };
  // Set after opening, so it affects the close alone: one question is asked, the answer is too
  // low, and the close goes on all the same.
  door_state.must_end = 1;
  com_close();
  EXPECT_EQ(driver.take(), (Calls{{0x1200, 3}}));
  EXPECT_EQ(com_port.hooks_installed, 0);
}

}  // namespace
}  // namespace serial_test
