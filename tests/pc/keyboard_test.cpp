#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/serial_line.h"

#include <gtest/gtest.h>

#include <functional>

#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/timer.h"
#include "pc/wait.h"
#include "support/virtual_pc.h"

namespace {

using pc::hilo;

struct Keyboard : ::testing::Test {
  testing_pc::VirtualPc pc;

  static pc::Regs bios(uint8_t function) {
    pc::Regs r;
    r.ax = hilo(function, 0);
    pc::int86(0x16, r);
    return r;
  }
  static void dos_time() {
    pc::Regs r;
    r.ax = hilo(0x2C, 0);
    pc::int86(0x21, r);
  }
};

TEST_F(Keyboard, BufferKeepsFifteenKeysInOrder) {
  for (int i = 0; i < pc::kKeyboardBufferKeys; ++i)
    EXPECT_TRUE(pc::keyboard_push(static_cast<uint8_t>(0x10 + i), static_cast<uint8_t>('a' + i)));
  EXPECT_EQ(pc::keyboard_free_slots(), 0);
  EXPECT_FALSE(pc::keyboard_push(0x3B, 0));  // full: dropped with a beep
  EXPECT_EQ(pc.wiring.beeps, 1);
  for (int i = 0; i < pc::kKeyboardBufferKeys; ++i)
    EXPECT_EQ(bios(0x00).ax, hilo(static_cast<uint8_t>(0x10 + i), static_cast<uint8_t>('a' + i)));
  EXPECT_FALSE(pc::keyboard_has_key());
  // the ring goes on after wrapping round
  EXPECT_TRUE(pc::keyboard_push(0x48, 0));
  EXPECT_EQ(bios(0x00).ax, 0x4800);
}

TEST_F(Keyboard, CheckLeavesTheKeyInTheBuffer) {
  pc::keyboard_push(0x1E, 'a');
  pc::Regs r = bios(0x01);
  EXPECT_FALSE(r.zero);
  EXPECT_EQ(r.ax, 0x1E61);
  EXPECT_EQ(bios(0x01).ax, 0x1E61);
  EXPECT_EQ(bios(0x00).ax, 0x1E61);
  EXPECT_TRUE(bios(0x01).zero);
}

TEST_F(Keyboard, ASecondEmptyCheckWithinATickIdlesToTheNextTick) {
  int64_t next_tick = pc::timer_next_tick_us();
  uint64_t ticks = pc::timer_ticks();
  EXPECT_TRUE(bios(0x01).zero);
  EXPECT_EQ(pc.wiring.now(), 0) << "one check answers at once";
  EXPECT_TRUE(bios(0x01).zero);
  EXPECT_EQ(pc.wiring.now(), next_tick);
  EXPECT_EQ(pc::timer_ticks(), ticks + 1);
  // A check after a timed step of a wait is again the first of its tick.
  pc::delay_ms(55);
  int64_t after_delay = pc.wiring.now();
  EXPECT_TRUE(bios(0x01).zero);
  EXPECT_EQ(pc.wiring.now(), after_delay);
}

TEST_F(Keyboard, ReadWaitsForAKey) {
  pc.wiring.at(3 * testing_pc::kSecond, [] { pc::keyboard_push(0x1C, 13); });
  EXPECT_EQ(bios(0x00).ax, 0x1C0D);
  EXPECT_GE(pc.wiring.now(), 3 * testing_pc::kSecond);
  EXPECT_LT(pc.wiring.now(), 3 * testing_pc::kSecond + 60'000);
}

int breaks = 0;
void count_break(pc::Regs&) {
  ++breaks;
}

TEST_F(Keyboard, CtrlBreakReachesInt23AtTheNextDosOrKeyboardCall) {
  breaks = 0;
  pc::set_vector(0x23, count_break);
  pc::keyboard_ctrl_break();
  EXPECT_EQ(breaks, 0);
  dos_time();
  EXPECT_EQ(breaks, 1);
  dos_time();
  EXPECT_EQ(breaks, 1);  // once for each break

  pc::keyboard_ctrl_break();
  bios(0x01);
  EXPECT_EQ(breaks, 2);

  pc::keyboard_ctrl_break();  // a file call is a DOS call too
  uint16_t handle;
  pc::dos_open("no such file", pc::Access::read, pc::Share::deny_none, handle);
  EXPECT_EQ(breaks, 3);
}

// Held down, Ctrl-Break reaches int 23h at every DOS or keyboard call, so that a wait that polls
// the keyboard is cut short at its next poll even where it has undone the first break's effect.
TEST_F(Keyboard, CtrlBreakHeldDownReachesInt23AtEveryCall) {
  breaks = 0;
  pc::set_vector(0x23, count_break);
  pc::keyboard_hold_ctrl_break();
  for (int poll = 1; poll <= 3; ++poll) {
    bios(0x01);
    EXPECT_EQ(breaks, poll);
  }
  dos_time();
  EXPECT_EQ(breaks, 4);
  pc::keyboard_reset();
  dos_time();
  EXPECT_EQ(breaks, 4);
}

TEST_F(Keyboard, CtrlBreakWhileWaitingForAKeyIsSeen) {
  breaks = 0;
  pc::set_vector(0x23, count_break);
  pc.wiring.after(testing_pc::kSecond, [] { pc::keyboard_ctrl_break(); });
  pc.wiring.after(2 * testing_pc::kSecond, [] { pc::keyboard_push(0, 'q'); });
  EXPECT_EQ(bios(0x00).ax, 'q');
  EXPECT_EQ(breaks, 1);
}

// A wiring that takes something in at one chosen service call, as the host does when a key
// sequence's wait runs out (a lone Esc): nothing arrives then that could end a sleep.
struct TakesInAtOneSafePoint : testing_pc::VirtualOutside {
  int calls = 0, take_in_on = -1;
  std::function<void()> take_in;
  int64_t service(int64_t) override {
    if (++calls == take_in_on) take_in();
    return kServiceEveryTime;
  }
};

int64_t time_unchanged_after_asking_dos() {
  Keyboard::dos_time();
  return 60 * testing_pc::kSecond;
}

// The check's own safe point finds nothing; a later one on the way to the sleep (the idle's own,
// or the clock watch's DOS call) takes a key or a break in. The program looked before it came, so
// the PC goes back to it instead of sleeping on.
TEST(KeyboardIdle, WhatComesInOnTheWayToASleepIsSeenAtOnce) {
  struct Case {
    const char* name;
    bool clock_watch;  // the call that takes it in: the idle's (2), the watch's (3)
    std::function<void()> take_in;
  };
  const Case cases[] = {
      {"key at the idle's safe point", false, [] { pc::keyboard_push(0x01, 0x1B); }},
      {"break at the idle's safe point", false, [] { pc::keyboard_ctrl_break(); }},
      {"key at the clock watch's", true, [] { pc::keyboard_push(0x01, 0x1B); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TakesInAtOneSafePoint w;
    w.wakes_at_every_tick = false;
    pc::power_on(w);
    if (c.clock_watch) pc::set_clock_watch(time_unchanged_after_asking_dos);
    breaks = 0;
    pc::set_vector(0x23, count_break);
    EXPECT_TRUE(Keyboard::bios(0x01).zero);
    w.take_in = c.take_in;
    w.take_in_on = w.calls + (c.clock_watch ? 3 : 2);
    const int64_t next_tick = pc::timer_next_tick_us();
    EXPECT_TRUE(Keyboard::bios(0x01).zero);  // it idles: a second empty check within the tick
    ASSERT_GE(w.calls, w.take_in_on) << "never taken in";
    EXPECT_LT(w.now(), next_tick) << "slept with it waiting";
    pc::Regs r = Keyboard::bios(0x01);
    EXPECT_EQ(breaks + (r.zero ? 0 : 1), 1);
  }
}

// Bytes a port moves at the clock watch's DOS call keep the PC to its next tick, as bytes moved
// anywhere else since it woke do: a caller's byte taken in there is not left for minutes.
TEST(KeyboardIdle, WhatAPortMovesOnTheWayToASleepKeepsThePcToItsTick) {
  TakesInAtOneSafePoint w;
  w.wakes_at_every_tick = false;
  pc::power_on(w);
  pc::set_clock_watch(time_unchanged_after_asking_dos);
  EXPECT_TRUE(Keyboard::bios(0x01).zero);
  w.take_in = [] { pc::serial_moved(); };
  w.take_in_on = w.calls + 3;
  const int64_t next_tick = pc::timer_next_tick_us();
  EXPECT_TRUE(Keyboard::bios(0x01).zero);
  ASSERT_GE(w.calls, w.take_in_on) << "never taken in";
  EXPECT_LE(w.now(), next_tick) << "slept past its tick with a port moving";
}

// A delay sleeps to its end, but not with a break that came in on the way to its sleep: at the
// delay's own safe point it is given back at once, for the program to look at; at the clock
// watch's DOS call it meets the program's break routine, and the timer routine's watch, asked
// after it, sees what that routine did.
TEST(KeyboardDelay, ABreakThatComesInOnTheWayToADelaysSleepIsNotSleptThrough) {
  struct Case {
    const char* name;
    bool clock_watch;  // the call that takes it in: the delay's (1), the watch's (2)
  };
  for (const Case& c :
       {Case{"at the delay's safe point", false}, Case{"at the clock watch's", true}}) {
    SCOPED_TRACE(c.name);
    TakesInAtOneSafePoint w;
    w.wakes_at_every_tick = false;
    pc::power_on(w);
    breaks = 0;
    pc::set_vector(0x23, count_break);
    // The BIOS's routine at 08h watched as a door's is: once the break routine ran, the run ends.
    pc::set_tick_watch(pc::bios_timer_int,
                       [](pc::Waiting) { return breaks > 0 ? int64_t{1} : pc::kNoChange; });
    if (c.clock_watch) pc::set_clock_watch(time_unchanged_after_asking_dos);
    w.take_in = [] { pc::keyboard_ctrl_break(); };
    w.take_in_on = w.calls + (c.clock_watch ? 2 : 1);
    const int64_t next_tick = pc::timer_next_tick_us();
    EXPECT_TRUE(pc::delay_until(10 * testing_pc::kSecond));
    ASSERT_GE(w.calls, w.take_in_on) << "never taken in";
    EXPECT_LE(w.now(), next_tick) << "slept with a break to look at";
  }
}

int run_until_break(int, char**) {
  pc::keyboard_ctrl_break();
  pc::Regs r;
  r.ax = hilo(0x2A, 0);
  pc::int86(0x21, r);
  return 0;
}

TEST_F(Keyboard, DosDefaultCtrlBreakEndsTheProgramWithCode1) {
  EXPECT_EQ(pc::dos_run(run_until_break, 0, nullptr), 1);
}

TEST_F(Keyboard, CtrlCTypedAheadIsTakenByDosConsoleOutput) {
  breaks = 0;
  pc::set_vector(0x23, count_break);
  pc::keyboard_push(0x2E, 3);
  pc::keyboard_push(0x1E, 'a');
  pc::Regs r;
  r.ax = hilo(0x02, 0);
  r.dx = 'x';
  pc::int86(0x21, r);
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(testing_pc::screen_char(1, 1), 'x');  // written once the handler returned
  EXPECT_EQ(bios(0x00).ax, 0x1E61);               // only the Ctrl-C was taken
  pc::int86(0x21, r);
  EXPECT_EQ(breaks, 1);
}

}  // namespace
