// The timer tick of a remote run on a UART: the carrier watch and its tenth miss, and a silent
// caller cut off by the keyboard timeout, warned by a bell on the line first.
#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"
#include "pc/timer.h"
#include "pc/wait.h"
#include "serial/com_port.h"
#include "serial/tick.h"
#include "serial_fixture.h"
#include "state/door_state.h"
#include "term/sysop.h"

namespace serial_test {
namespace {

using testing_pc::kSecond;

constexpr int kFirstCheck = 10;  // interrupts after installation
constexpr int kBetweenChecks = 9;
constexpr int kTicksPerIdleMinute = 19 * 59;
constexpr double kPitHzPerTick = 1193182.0 / 65536.0;  // ticks a second

class CarrierWatch : public SerialTest {
 protected:
  void SetUp() override {
    install_uart();
    open();
    ASSERT_EQ(com_port.port_open, 1);
  }
};

TEST_F(CarrierWatch, TheTenthMissOfTheRunEndsItConsecutiveOrNot) {
  modem.lines.dcd = false;  // 3 seconds without carrier: 6 misses
  run_ticks(kFirstCheck + 5 * kBetweenChecks);
  EXPECT_EQ(tick_state.carrier_misses, 6);
  modem.lines.dcd = true;
  run_ticks(20 * kBetweenChecks);
  EXPECT_EQ(tick_state.carrier_misses, 6) << "never forgiven, never counted up";
  EXPECT_EQ(door_state.must_end, 0);

  modem.lines.dcd = false;  // 2 seconds more: 4 misses
  run_ticks(3 * kBetweenChecks);
  EXPECT_EQ(tick_state.carrier_misses, 9);
  EXPECT_EQ(door_state.must_end, 0);
  run_ticks(kBetweenChecks);
  EXPECT_EQ(tick_state.carrier_misses, 10);
  EXPECT_EQ(door_state.must_end, 1);
  EXPECT_EQ(door_state.exit_reason, EXIT_CARRIER_LOST);
  EXPECT_EQ(com_port.carrier_lost, 1);

  const uint8_t seconds_then = tick_state.idle_seconds;
  run_ticks(19 * 5);
  EXPECT_EQ(tick_state.idle_seconds, seconds_then) << "nothing is counted after the loss";
  EXPECT_EQ(tick_state.carrier_misses, 10);
}

TEST_F(CarrierWatch, ASilentCallerIsWarnedByABellAndCutOffAfterSixMinutesTenSeconds) {
  door_set_keyboard_timeout(2, 6);
  while (!door_state.must_end && seconds() < 400) run_ticks(1);
  EXPECT_EQ(door_state.must_end, 1);
  EXPECT_NEAR(seconds(), 369.5, 1.0);
  EXPECT_EQ(door_state.exit_reason, EXIT_KEYBOARD_TIMEOUT);
  EXPECT_EQ(com_port.keyboard_timeout, 1);
  EXPECT_EQ(modem.sent(), "\a\a\a\a\a") << "idle minutes 2, 3, 4, 5 and the last at 6";
}

TEST_F(CarrierWatch, AByteFromTheCallerStartsTheSilenceAgain) {
  door_set_keyboard_timeout(2, 6);
  machine.wiring.at(300 * kSecond, [&] { modem.caller_sends("k"); });
  while (!door_state.must_end && seconds() < 800) run_ticks(1);
  EXPECT_NEAR(seconds(), 300 + 369.5, 2.0);
  EXPECT_EQ(tick_state.carrier_misses, 0);
}

TEST_F(CarrierWatch, AWarningToACallerWhoseLineTakesNothingDoesNotHoldTheTick) {
  door_set_keyboard_timeout(2, 6);
  modem.room = 0;  // a stalled connection: the first bell fills the transmitter for good
  while (!door_state.must_end && seconds() < 400) run_ticks(1);
  EXPECT_EQ(door_state.exit_reason, EXIT_KEYBOARD_TIMEOUT);
  EXPECT_LT(seconds(), 380.0) << "each later bell waited a second at most";
}

// A quiet PC may sleep through a few ticks at a time: each is still raised, late but in order, so
// the silence is timed as before, and a byte from the caller still ends it when it comes.
TEST_F(CarrierWatch, APcSleepingThroughQuietTicksStillCountsEachOne) {
  machine.wiring.wakes_at_every_tick = false;
  door_set_keyboard_timeout(2, 6);
  machine.wiring.at(100 * kSecond, [&] { modem.caller_sends("k"); });
  while (!door_state.must_end && seconds() < 800) pc::idle();
  EXPECT_EQ(door_state.exit_reason, EXIT_KEYBOARD_TIMEOUT);
  EXPECT_NEAR(seconds(), 100 + 369.5, 1.0);
  EXPECT_EQ(modem.sent(), "\a\a\a\a\a");
  EXPECT_NEAR(static_cast<double>(pc::timer_ticks()), seconds() * kPitHzPerTick, 4.0);
}

// A sleeping PC and a carrier that drops at 100 s. A connection's end comes with an event, which
// wakes the PC: the checks it slept through before are made on the line as it was, and the drop
// counts from then. A modem's DCD drops unseen: such a line is looked at every check. Either way
// the run ends at the tenth check after the drop, about five seconds later.
class UnseenDrop : public TimedModem {
 public:
  bool inputs_change_with_events() override { return false; }
  pc::ModemInputs inputs() override {
    lines.dcd = pc::now_us() < 100 * kSecond;
    return lines;
  }
};

UnseenDrop unseen_line;  // outlives the fixture, which closes the port on it

class SleepingCarrierWatch : public SerialTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SleepingCarrierWatch, ACarrierDropEndsTheRunAtTheTenthCheckAfterIt) {
  const bool unseen = GetParam();
  pc::uart_install(kCom1, kCom1Irq, pc::UartChip::i16550a,
                   unseen ? static_cast<pc::SerialLine*>(&unseen_line) : &modem);
  open();
  machine.wiring.wakes_at_every_tick = false;
  door_set_keyboard_timeout(20, 30);
  if (!unseen) machine.wiring.at(100 * kSecond, [&] { modem.lines.dcd = false; });
  while (!door_state.must_end && seconds() < 200) pc::idle();
  EXPECT_EQ(door_state.exit_reason, EXIT_CARRIER_LOST);
  EXPECT_EQ(tick_state.carrier_misses, 10);
  EXPECT_GT(seconds(), 100 + 9 * kBetweenChecks / kPitHzPerTick);
  EXPECT_LT(seconds(), 100 + 10 * kBetweenChecks / kPitHzPerTick);
}

INSTANTIATE_TEST_SUITE_P(AnnouncedAndUnseen, SleepingCarrierWatch, ::testing::Bool(),
                         [](const auto& line) { return line.param ? "Unseen" : "Announced"; });

}  // namespace
}  // namespace serial_test
