// The whole PC: power it on wired to a host or a test, let it idle, delay on its clock.
#pragma once
#include <cstdint>

#include "pc/regs.h"
#include "pc/wiring.h"

namespace pc {

// Reset every device to its power-on state, install the BIOS and DOS handlers in the vector table
// and wire the PC to this clock and world. The wiring must outlive the PC's use.
void power_on(Wiring& wiring);
namespace machine_detail {
extern Wiring* wired;  // set by power_on
}
// Read at every safe point, so inline.
inline Wiring& wiring() {
  return *machine_detail::wired;
}
inline bool powered_on() {
  return machine_detail::wired != nullptr;
}

// What a poll that found nothing does: sleep until something arrives (a key, a byte on a line, a
// console) or until the first tick that would change something, as the routine at vector 08h
// and a clock watch say (below). The ticks slept through are all delivered on waking, before
// what woke the PC is taken in, so every count stays exact. With no watch from the routine at
// 08h the PC sleeps through a few ticks at most.
void idle();
// The same for a wait with an end of its own (a time-out): it wakes by then at the latest.
void idle_by(int64_t deadline_us);
// A wait with an end of its own that idles through polls it does not make itself: the PC's next
// idle, wherever it comes from, wakes by then at the latest.
void wake_by(int64_t deadline_us);

constexpr int64_t kNoChange = INT64_MAX;
// How many ticks from now (1: the next) a timer routine first does more than count, or kNoChange.
using TickWatch = int64_t (*)();
// How long from now (µs) a program's answer to the time of day stays as it is, or kNoChange.
using ClockWatch = int64_t (*)();
// The watch of the timer routine installed at 08h: asked only while that routine is there.
void set_tick_watch(Vector routine, TickWatch watch);
// A program that acts on the time of day (null: none).
void set_clock_watch(ClockWatch watch);
// A platform delay: time passes on the PC's clock, with every tick delivered meanwhile.
void delay_ms(uint32_t ms);
// Now on the PC's monotonic clock (µs).
int64_t now_us();

}  // namespace pc
