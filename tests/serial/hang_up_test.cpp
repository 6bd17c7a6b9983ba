// The modem's side of the line on a UART: the hang-up with its timing on the virtual clock, the
// modem command past the queue, and the drain that gives up when output is stuck.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "serial/com_io.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_queue.h"
#include "serial_fixture.h"
#include "state/door_state.h"

namespace serial_test {
namespace {

using testing_pc::kSecond;
constexpr int64_t kDrainStepUs = 55'000;
constexpr int64_t kTickUs = 54'926;

class HangUp : public SerialTest {
 protected:
  void SetUp() override {
    install_uart();
    open();
    ASSERT_EQ(com_port.port_open, 1);
  }
  // Output for the caller that XOFF keeps in the transmit queue.
  void leave_output_queued() {
    modem.caller_sends("\x13");
    pump();
    com_send_string("never sent");
    ASSERT_EQ(com_tx_pending(), 10);
  }
  void forget_what_was_seen() {
    modem.from_door.clear();
    modem.sent_at.clear();
    modem.output_changes.clear();
  }
};

TEST_F(HangUp, DtrDownTwoSecondsUpOneSecondThenTheCommandStraightToTheLine) {
  leave_output_queued();
  door_state.must_end = 1;  // as after a lost carrier
  forget_what_was_seen();
  const int64_t t0 = machine.wiring.now();
  com_hang_up();

  ASSERT_EQ(modem.output_changes.size(), 2u);
  EXPECT_EQ(modem.output_changes[0].at_us, t0);
  EXPECT_FALSE(modem.output_changes[0].dtr);
  // The PC's waits are as exact as its clock, give or take the tick a status read may idle for.
  const int64_t rise = modem.output_changes[1].at_us;
  EXPECT_GE(rise - t0, 2 * kSecond);
  EXPECT_LT(rise - t0, 2 * kSecond + kTickUs);
  EXPECT_TRUE(modem.output_changes[1].dtr);
  EXPECT_TRUE(modem.output_changes[1].rts);

  EXPECT_EQ(modem.sent(), "ATH1\r") << "the queued output is discarded";
  EXPECT_EQ(com_tx_pending(), 0);
  EXPECT_GE(modem.sent_at[0] - rise, 1 * kSecond);
  EXPECT_LT(modem.sent_at[0] - rise, 1 * kSecond + kTickUs);
  for (size_t i = 1; i < modem.sent_at.size(); ++i)
    EXPECT_LT(modem.sent_at[i] - modem.sent_at[i - 1], kDrainStepUs)
        << "no wait between the bytes: the drain stops at its first key poll";
  EXPECT_EQ(com_port.carrier_watch, 0);
}

TEST_F(HangUp, WithTheRunGoingOnEachByteWaitsForTheTransmitter) {
  forget_what_was_seen();
  com_hang_up();
  EXPECT_EQ(modem.sent(), "ATH1\r");
  for (size_t i = 1; i < modem.sent_at.size(); ++i)
    EXPECT_GE(modem.sent_at[i] - modem.sent_at[i - 1], kDrainStepUs);
  EXPECT_EQ(com_port.tx_blocked, 0);
}

TEST_F(HangUp, NothingIsDoneWhileThePortIsClosed) {
  com_port.port_open = 0;
  forget_what_was_seen();
  const int64_t t0 = machine.wiring.now();
  com_hang_up();
  EXPECT_TRUE(modem.output_changes.empty());
  EXPECT_EQ(modem.sent(), "");
  EXPECT_EQ(machine.wiring.now(), t0);
  com_port.port_open = 1;
}

TEST_F(HangUp, TheQueueAfterTheModemCommandHoldsOnlyWhatComesNext) {
  leave_output_queued();
  door_state.must_end = 1;
  com_hang_up();
  door_state.must_end = 0;
  modem.caller_sends("\x11");  // XON: output may go on
  pump();
  forget_what_was_seen();
  com_send_string("next");
  pump();
  EXPECT_EQ(modem.sent(), "next") << "no stale byte of the discarded output";
}

TEST_F(HangUp, CloseGivesUpOnOutputHeldByCtsAfterFiveCycles) {
  modem.lines.cts = false;
  pump();
  const std::string output(30, '*');  // five cycles of 30 x 55 ms: within the line's stall time
  com_send_string(output.c_str());
  ASSERT_EQ(com_tx_pending(), 30);
  const int64_t t0 = machine.wiring.now();
  com_close();
  EXPECT_EQ(com_port.tx_blocked, 1);
  EXPECT_EQ(com_port.drain_attempts, 5);
  EXPECT_GE(machine.wiring.now() - t0, 5 * 30 * kDrainStepUs);
  // Each step is its 55 ms and a key poll that answers at once, not a tick more.
  EXPECT_LT(machine.wiring.now() - t0, 5 * 30 * kDrainStepUs + 10 * kTickUs);
  EXPECT_EQ(modem.sent().find('*'), std::string::npos) << "the queued output is abandoned";
  EXPECT_EQ(com_port.hooks_installed, 0) << "the close went on";
}

// Five cycles of 300 x 55 ms would hold the node for 82 s: a line that takes nothing for ten
// seconds ends the wait first.
TEST_F(HangUp, CloseGivesUpOnOutputThatHasNotMovedForTenSeconds) {
  modem.lines.cts = false;
  pump();
  const std::string output(300, '*');
  com_send_string(output.c_str());
  const int64_t t0 = machine.wiring.now();
  com_close();
  EXPECT_EQ(com_port.tx_blocked, 1);
  EXPECT_GE(machine.wiring.now() - t0, 10 * kSecond);
  EXPECT_LT(machine.wiring.now() - t0, 10 * kSecond + kDrainStepUs + kTickUs);
  EXPECT_EQ(modem.sent().find('*'), std::string::npos) << "the queued output is abandoned";
  EXPECT_EQ(com_port.hooks_installed, 0) << "the close went on";
}

TEST_F(HangUp, CloseWaitsForOutputThatCtsReleasesInTime) {
  modem.lines.cts = false;
  pump();
  const std::string output(300, '*');
  com_send_string(output.c_str());
  machine.wiring.after(9 * kSecond, [&] { modem.lines.cts = true; });
  com_close();
  EXPECT_EQ(com_port.tx_blocked, 0);
  EXPECT_EQ(modem.sent(), output);
}

TEST_F(HangUp, CloseGivesUpOnALineThatTakesNothingWithCtsOn) {
  leave_output_queued();
  const std::string output(100, '*');
  com_send_string(output.c_str());
  modem.room = 20;  // then a stalled connection: the transmitter stays full after a burst
  modem.caller_sends("\x11");
  pump();
  ASSERT_EQ(com_port.tx_active, 1);
  ASSERT_GT(com_tx_pending(), 0);
  com_close();
  EXPECT_EQ(com_port.tx_blocked, 1);
  EXPECT_EQ(com_port.hooks_installed, 0) << "the close went on instead of waiting for ever";
}

TEST_F(HangUp, CloseWaitsAsLongAsASlowLineKeepsTakingBytes) {
  modem.room = 0;
  const std::string output(600, '*');
  com_send_string(output.c_str());
  pump();
  // Two bytes a tenth of a second: 30 seconds for the lot, far beyond five idle cycles.
  std::function<void()> trickle = [&] {
    modem.room = 2;
    if (modem.sent().size() < output.size()) machine.wiring.after(kSecond / 10, trickle);
  };
  machine.wiring.after(kSecond / 10, trickle);
  com_close();
  EXPECT_EQ(com_port.tx_blocked, 0);
  EXPECT_EQ(modem.sent(), output);
}

TEST_F(HangUp, ALostCarrierCutsTheDrainShort) {
  modem.lines.cts = false;
  pump();
  com_send_string("stuck");
  com_port.carrier_lost = 1;
  const int64_t t0 = machine.wiring.now();
  com_close();
  EXPECT_EQ(com_port.tx_blocked, 0);
  EXPECT_LT(machine.wiring.now() - t0, kSecond);
}

}  // namespace
}  // namespace serial_test
