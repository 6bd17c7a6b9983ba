// The timer-tick routine of a local run: inactivity minutes and their alarm, status-refresh
// timing, the end of an alarm; and the set-up and restore of the run's interrupt routines.
#include <gtest/gtest.h>

#include <vector>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/keyboard.h"
#include "pc/timer.h"
#include "pc/wait.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_setup.h"
#include "serial/tick.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "term/keys.h"
#include "term/sysop.h"
#include "term/upcalls.h"

namespace {

using testing_pc::kSecond;

constexpr int kTicksPerIdleMinute = 19 * 59;

class Tick : public testing_pc::LocalRun {
 protected:
  void SetUp() override {
    LocalRun::SetUp();
    door_state.local_beep_off = 0;  // let the alarm sound the speaker, so that it can be heard
  }
  void run_ticks(int n) {
    uint64_t until = pc::timer_ticks() + static_cast<uint64_t>(n);
    while (pc::timer_ticks() < until) pc::idle();
  }
};

TEST_F(Tick, SilentCallerIsWarnedAtMinutes2To5AndCutOffAtMinute6) {
  door_set_keyboard_timeout(2, 6);
  std::vector<int> alarm_minutes;
  for (int minute = 1; minute <= 6; ++minute) {
    int before = machine.wiring.beeps;
    run_ticks(kTicksPerIdleMinute);
    if (machine.wiring.beeps > before) alarm_minutes.push_back(minute);
    EXPECT_EQ(door_state.must_end, minute == 6 ? 1 : 0) << minute;
  }
  EXPECT_EQ(alarm_minutes, (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(door_state.exit_reason, EXIT_KEYBOARD_TIMEOUT);
  EXPECT_EQ(com_port.keyboard_timeout, 1);
  // About 6 minutes 10 seconds of silence.
  EXPECT_NEAR(static_cast<double>(machine.wiring.now()) / kSecond, 369.5, 1.0);
}

TEST_F(Tick, AKeyRestartsTheCountSoTheNextWarningIsTwoMinutesLater) {
  door_set_keyboard_timeout(2, 6);
  run_ticks(2 * kTicksPerIdleMinute);
  int beeps = machine.wiring.beeps;
  testing_pc::type_char('a');
  door_get_key();
  run_ticks(kTicksPerIdleMinute);
  EXPECT_EQ(machine.wiring.beeps, beeps) << "one idle minute: no warning";
  run_ticks(kTicksPerIdleMinute);
  EXPECT_EQ(machine.wiring.beeps, beeps + 1);
}

TEST_F(Tick, WarningAboveDisconnectNeverDisconnects) {
  door_set_keyboard_timeout(3, 2);
  run_ticks(6 * kTicksPerIdleMinute);
  EXPECT_EQ(door_state.must_end, 0);
  EXPECT_EQ(machine.wiring.beeps, 4);  // minutes 3, 4, 5, 6
}

TEST_F(Tick, AlarmLastsFourTicks) {
  pc::outb(0x43, 0x90);  // channel 2 left taking its low byte only, by a program before us
  alarm_beep();
  EXPECT_TRUE(pc::speaker_sounding());
  EXPECT_EQ(pc::speaker_divisor(), 400);  // about 2983 Hz
  run_ticks(3);
  EXPECT_TRUE(pc::speaker_sounding());
  run_ticks(1);
  EXPECT_FALSE(pc::speaker_sounding());
  EXPECT_EQ(tick_state.beep_ticks, 4);
}

TEST_F(Tick, AlarmIsSilentLocallyWhenAskedOrWithTheDisplayOff) {
  door_state.local_beep_off = 1;
  alarm_beep();
  door_state.local_beep_off = 0;
  door_state.display_on = 0;
  alarm_beep();
  EXPECT_FALSE(pc::speaker_sounding());
  EXPECT_EQ(machine.wiring.beeps, 0);
}

TEST_F(Tick, StatusRefreshIsDueEvery59TickSeconds) {
  run_ticks(19 * 59 - 1);
  EXPECT_EQ(status_refresh_due, 0);
  run_ticks(1);
  EXPECT_EQ(status_refresh_due, 1);
}

TEST_F(Tick, NothingIsCountedWhileTheRoutineIsSwitchedOff) {
  tick_state.busy = 1;
  run_ticks(kTicksPerIdleMinute * 7);
  EXPECT_EQ(tick_state.idle_minutes, 0);
  EXPECT_EQ(tick_state.status_seconds, 0);
  tick_state.busy = 0;
  run_ticks(19);
  EXPECT_EQ(tick_state.idle_seconds, 1) << "counting goes on from where it stood";
}

TEST_F(Tick, LocalRunMakesNoCarrierChecks) {
  run_ticks(200);
  EXPECT_EQ(tick_state.carrier_misses, 0);
  EXPECT_EQ(tick_state.carrier_countdown, 10);
}

TEST_F(Tick, TheBiosStillSeesEveryTick) {
  uint32_t before = pc::bios_tick_count();
  run_ticks(50);
  EXPECT_EQ(pc::bios_tick_count() - before, 50u);
}

TEST_F(Tick, CtrlBreakEndsTheRunThroughTheBreakRoutine) {
  pc::keyboard_ctrl_break();
  door_get_key();  // its time check and key poll reach DOS, which calls int 23h
  EXPECT_EQ(door_state.must_end, 1);
  EXPECT_EQ(door_state.exit_reason, EXIT_NORMAL) << "the reason is left as it was";
}

TEST(ComOpenClose, LocalRunInstallsTheRoutinesAndCloseRestoresEveryVector) {
  testing_pc::VirtualPc machine;
  testing_pc::reset_door_records();
  term_attach();
  door_state.local_mode = 1;
  door_state.display_on = 1;
  pc::Vector before[4] = {pc::get_vector(0x08), pc::get_vector(0x10), pc::get_vector(0x21),
                          pc::get_vector(0x23)};
  com_port.xoff_held = 1;
  com_port.carrier_watch = 0;
  com_open(0);
  EXPECT_EQ(pc::get_vector(0x08), &tick_isr);
  EXPECT_EQ(pc::get_vector(0x23), &break_isr);
  EXPECT_NE(pc::get_vector(0x10), before[1]);
  EXPECT_NE(pc::get_vector(0x21), before[2]);
  EXPECT_EQ(com_port.xoff_held, 0);
  EXPECT_EQ(com_port.carrier_watch, 1);
  alarm_beep();
  com_close();
  EXPECT_EQ(pc::get_vector(0x08), before[0]);
  EXPECT_EQ(pc::get_vector(0x10), before[1]);
  EXPECT_EQ(pc::get_vector(0x21), before[2]);
  EXPECT_EQ(pc::get_vector(0x23), before[3]);
  EXPECT_EQ(com_port.hooks_installed, 0);
  EXPECT_FALSE(pc::speaker_sounding()) << "an alarm cut short does not keep sounding";
}

}  // namespace
