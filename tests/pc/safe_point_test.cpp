// What a busy PC's safe points take in from outside: the wiring and the ports are looked at when
// they asked for a look by now, when they have news, or by the next tick, and otherwise not.
#include <gtest/gtest.h>

#include <cstdint>

#include "pc/io_bus.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/regs.h"
#include "pc/timer.h"
#include "pc/uart.h"
#include "pc/wait.h"
#include "support/scripted_modem.h"
#include "support/virtual_pc.h"

namespace {

using namespace pc;

constexpr uint16_t kBase = 0x3F8;

// A wiring that asks for its next look at a time the test sets, and counts the looks.
struct AsksForLooks : testing_pc::VirtualWiring {
  int looks = 0;
  int64_t next_look_in_us = 1000;
  int64_t service(int64_t now_us) override {
    ++looks;
    return now_us + next_look_in_us;
  }
};

struct SafePoint : ::testing::Test {
  AsksForLooks wiring;
  testing_pc::ScriptedModem modem;

  void SetUp() override {
    power_on(wiring);
    uart_install(kBase, 4, UartChip::i16550a, &modem);
  }
  uint8_t in(uint16_t reg) { return inb(static_cast<uint16_t>(kBase + reg)); }
  // How often the wiring was looked at over n port accesses.
  int looks_over(int n) {
    const int before = wiring.looks;
    for (int i = 0; i < n; ++i) in(kUartScr);
    return wiring.looks - before;
  }
};

TEST_F(SafePoint, TheWiringAndTheLinesAreLookedAtByTheTimeAskedOrWithNews) {
  modem.counts_changes = true;
  in(kUartScr);  // the first access opens the line
  looks_over(1);
  const int receives = modem.receives;
  EXPECT_EQ(looks_over(50), 0) << "nothing due and no news";
  EXPECT_EQ(modem.receives, receives) << "nor is the line looked at";

  modem.caller_sends("x");
  EXPECT_EQ(looks_over(1), 1) << "a line that changed is news";
  EXPECT_EQ(in(kUartLsr) & kLsrDataReady, kLsrDataReady);
  EXPECT_EQ(in(kUartRbr), 'x');

  looks_over(1);
  wiring.advance(600);
  EXPECT_EQ(looks_over(5), 0) << "its time has not come";
  wiring.advance(500);
  EXPECT_EQ(looks_over(5), 1) << "by the time it asked";

  wiring.next_look_in_us = INT64_MAX / 2;
  outside_news();
  EXPECT_EQ(looks_over(5), 1) << "news from the wiring itself";
  wiring.advance(30'000);
  EXPECT_EQ(looks_over(5), 0);
  wiring.advance(30'000);
  EXPECT_EQ(looks_over(5), 1) << "however quiet the wiring, by the next tick";
}

TEST_F(SafePoint, ALineThatCannotTellItsChangesIsLookedAtEveryTime) {
  in(kUartScr);
  looks_over(1);
  const int receives = modem.receives;
  const int looks = looks_over(20);
  EXPECT_EQ(modem.receives - receives, 20);
  EXPECT_EQ(looks, 20) << "the wiring with it";
}

TEST_F(SafePoint, AKeyTakenFromTheBufferIsNewsForAWiringThatHoldsKeysBack) {
  modem.counts_changes = true;
  in(kUartScr);
  looks_over(1);
  keyboard_push(0, 'k');
  EXPECT_EQ(looks_over(3), 0);
  Regs regs;
  regs.ax = 0x0000;
  bios_keyboard_int(regs);
  EXPECT_EQ(regs.ax & 0xFF, 'k');
  EXPECT_EQ(looks_over(3), 1);
}

// As the host's poll does: what woke the PC is only taken in at the wiring's next look.
struct WakesWithAKey : AsksForLooks {
  bool woken = false;
  void idle_until(int64_t deadline_us) override {
    AsksForLooks::idle_until(deadline_us);
    woken = true;
  }
  int64_t service(int64_t now_us) override {
    if (woken) keyboard_push(0, 'w');
    woken = false;
    return AsksForLooks::service(now_us);
  }
};

TEST(SafePointIdle, WhatWokeAnIdlePcIsTakenInBeforeTheIdleReturns) {
  WakesWithAKey wiring;
  power_on(wiring);
  inb(0x21);
  idle_by(now_us() + 500);  // woken well before the wiring's next look and the next tick
  EXPECT_TRUE(keyboard_has_key());
}

// A clock read cheaply that lags behind, as the host's: counted.
struct RoughClock : testing_pc::VirtualWiring {
  int rough_reads = 0;
  int64_t rough_monotonic_us() override {
    ++rough_reads;
    return monotonic_us();
  }
  int64_t rough_clock_lag_us() override { return 8000; }
};

TEST(SafePointClock, ARoughClockIsReadAtOneSafePointInAFewAndAfterNews) {
  RoughClock wiring;
  power_on(wiring);
  inb(0x21);
  int reads = wiring.rough_reads;
  for (int i = 0; i < 160; ++i) inb(0x21);
  EXPECT_LE(wiring.rough_reads - reads, 10);
  EXPECT_GE(wiring.rough_reads - reads, 5);

  outside_news();
  reads = wiring.rough_reads;
  inb(0x21);
  EXPECT_EQ(wiring.rough_reads - reads, 1) << "news is read with the time it came";

  // A tick that comes due is still raised within those few safe points.
  const uint64_t ticks = timer_ticks();
  wiring.advance(60'000);
  for (int i = 0; i < 16; ++i) inb(0x21);
  EXPECT_EQ(timer_ticks(), ticks + 1);
}

}  // namespace
