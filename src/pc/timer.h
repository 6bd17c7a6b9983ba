// The 8254 timer as the PC uses it: channel 0 raises IRQ 0 at 1193182/65536 Hz (about 18.2 Hz)
// from the clock; channel 2 and port 61h drive the speaker.
#pragma once
#include <cstdint>

#include "pc/regs.h"

namespace pc {

constexpr int64_t kPitHz = 1193182;
constexpr int64_t kTickDivisor = 65536;

// Count the ticks the clock has reached and raise IRQ 0 for the first not raised yet: one a call,
// each once the CPU has taken the one before, so every tick is delivered even after the clock
// jumped. The two steps on their own: count, raise.
void timer_catch_up(int64_t now_us);
void timer_count_due(int64_t now_us);
void timer_raise_owed();
// The PC sleeps until then by its own choice: every tick up to it is delivered on waking, however
// late (the backlog a stopped process loses starts after it).
void timer_sleep_chosen(int64_t end_us);
// The monotonic time of the next tick, and of the one n ticks after the last counted.
int64_t timer_next_tick_us();
int64_t timer_tick_ahead_us(uint64_t n);
// How many ticks after the last counted the first one at or after t falls (at least 1).
uint64_t timer_ticks_until(int64_t t_us);
// Ticks raised since power on, and those counted but not raised yet.
uint64_t timer_ticks();
uint64_t timer_owed();
// Ticks that are due but wait to be raised, or that the clock has reached but not yet counted.
bool timer_behind(int64_t now_us);

// Speaker: port 61h bit 0 gates channel 2, bit 1 feeds its output to the speaker.
bool speaker_sounding();
uint16_t speaker_divisor();

// The BIOS's own int 08h: counts the tick and ends the interrupt at the PIC.
void bios_timer_int(Regs& regs);
uint32_t bios_tick_count();

void timer_reset(int64_t now_us);

}  // namespace pc
