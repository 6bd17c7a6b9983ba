// The system timer on the virtual clock, and the speaker behind port 61h.
#include <gtest/gtest.h>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/timer.h"
#include "pc/wait.h"
#include "support/virtual_pc.h"

namespace {

using testing_pc::kSecond;

TEST(Timer, TicksAtEighteenPointTwoHertzOnTheClock) {
  testing_pc::VirtualPc machine;
  pc::delay_ms(10'000);
  // 10 s * 1193182 / 65536 = 182.06 ticks
  EXPECT_EQ(pc::bios_tick_count(), 182u);
  EXPECT_EQ(machine.wiring.now(), 10 * kSecond);
}

TEST(Timer, IdleJumpsToTheNextTick) {
  testing_pc::VirtualPc machine;
  pc::idle();
  EXPECT_EQ(pc::bios_tick_count(), 1u);
  EXPECT_EQ(machine.wiring.now(), 54925);  // 65536 / 1193182 s
}

TEST(Timer, IdleWakesForAnEarlierEvent) {
  testing_pc::VirtualPc machine;
  bool ran = false;
  machine.wiring.at(10'000, [&] { ran = true; });
  pc::idle();
  EXPECT_TRUE(ran);
  EXPECT_EQ(machine.wiring.now(), 10'000);
  EXPECT_EQ(pc::bios_tick_count(), 0u);
}

TEST(Timer, TicksWaitWhileInterruptsAreOff) {
  testing_pc::VirtualPc machine;
  pc::cli();
  machine.wiring.advance(kSecond / 10);
  pc::inb(0x60);
  EXPECT_EQ(pc::bios_tick_count(), 0u);
  pc::sti();
  EXPECT_EQ(pc::bios_tick_count(), 1u);
}

// A wiring that may sleep past the next tick does so; the ticks in between are all raised on
// waking, each after the one before has been taken.
TEST(Timer, AQuietPcSleepsThroughTicksAndRaisesThemOnWaking) {
  testing_pc::VirtualPc machine;
  machine.wiring.wakes_at_every_tick = false;
  pc::idle();
  EXPECT_EQ(machine.wiring.now(), 219701);  // 4 * 65536 / 1193182 s
  EXPECT_EQ(pc::bios_tick_count(), 4u);
  pc::idle();
  EXPECT_EQ(machine.wiring.now(), 439403);
  EXPECT_EQ(pc::bios_tick_count(), 8u);
}

// A tick routine that runs long (it waits inside) does not swallow the ticks that fall due
// meanwhile: each is raised after it ends.
int long_routine_runs = 0;
void long_tick_routine(pc::Regs&) {
  if (++long_routine_runs == 1) {
    pc::delay_ms(1000);  // about 18 ticks
  }
  pc::outb(0x20, 0x20);
}

TEST(Timer, TicksDueWhileOneIsInServiceAreEachRaisedAfterIt) {
  testing_pc::VirtualPc machine;
  long_routine_runs = 0;
  pc::set_vector(0x08, long_tick_routine);
  pc::idle();
  EXPECT_EQ(long_routine_runs, 1 + 18);
}

TEST(Speaker, RingsWhenItStartsSoundingAndKeepsItsDivisor) {
  testing_pc::VirtualPc machine;
  pc::outb(0x43, 0xB6);
  pc::outb(0x42, 0x90);
  pc::outb(0x42, 0x01);
  EXPECT_EQ(pc::speaker_divisor(), 400);
  pc::outb(0x61, pc::inb(0x61) | 1);
  EXPECT_EQ(machine.wiring.beeps, 0) << "gate alone does not sound";
  pc::outb(0x61, pc::inb(0x61) | 3);
  EXPECT_TRUE(pc::speaker_sounding());
  pc::outb(0x61, pc::inb(0x61) | 3);
  EXPECT_EQ(machine.wiring.beeps, 1) << "only the start rings";
  pc::outb(0x61, pc::inb(0x61) & ~3);
  EXPECT_FALSE(pc::speaker_sounding());
}

}  // namespace
