#include "pc/timer.h"

#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/pic.h"

namespace pc {
namespace {

struct Timer {
  int64_t start_us = 0;              // time of tick 0
  uint64_t ticks = 0;                // ticks due
  uint64_t owed = 0;                 // of those, the ones not raised yet
  int64_t sleep_end_us = INT64_MIN;  // the end of the last sleep the PC chose itself
  int64_t next_us = 0;               // the time of tick ticks + 1, asked at every safe point
  uint32_t bios_ticks = 0;           // ticks the BIOS handler counted
  // channel 2
  uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
  bool high_next = false;
  uint16_t divisor = 0;
  uint8_t port61 = 0;
};

Timer timer;

// The n-th tick falls at n * 65536 / 1193182 seconds after the start.
int64_t tick_time_us(uint64_t n) {
  return timer.start_us + static_cast<int64_t>(n * kTickDivisor * 1000000 / kPitHz);
}

// A PC that falls far behind (a stopped process) loses ticks, as the hardware would.
constexpr int64_t kMaxBacklogUs = 2'000'000;
// Ticks that wait to be raised (the routine of the last one still running) are kept for as long.
constexpr uint64_t kMaxOwedTicks = kMaxBacklogUs * kPitHz / kTickDivisor / 1'000'000;

uint8_t timer_in(void*, uint16_t port) {
  if (port == 0x61) return timer.port61;
  return 0;
}

void timer_out(void*, uint16_t port, uint8_t value) {
  switch (port) {
    case 0x43:
      if ((value >> 6) == 2) {  // channel 2
        timer.access = (value >> 4) & 3;
        timer.high_next = timer.access == 2;
      }
      break;
    case 0x42:
      if (timer.access == 1 || (timer.access == 3 && !timer.high_next)) {
        timer.divisor = static_cast<uint16_t>((timer.divisor & 0xFF00) | value);
        if (timer.access == 3) timer.high_next = true;
      } else {
        timer.divisor = static_cast<uint16_t>((timer.divisor & 0x00FF) | value << 8);
        if (timer.access == 3) timer.high_next = false;
      }
      break;
    case 0x61: {
      bool was = speaker_sounding();
      timer.port61 = value;
      if (!was && speaker_sounding()) outside().beep();
      break;
    }
    default:
      break;  // channel 0 keeps the BIOS's divisor of 65536
  }
}

}  // namespace

void timer_reset(int64_t now_us) {
  timer = Timer{};
  timer.start_us = now_us;
  timer.next_us = tick_time_us(1);
  io_map(0x40, 0x43, &timer, timer_in, timer_out);
  io_map(0x61, 0x61, &timer, timer_in, timer_out);
}

void timer_count_due(int64_t now_us) {
  for (int64_t next = timer.next_us; now_us >= next; next = timer.next_us) {
    // The ticks of a sleep the PC chose are all kept, however many; past its end, a PC far behind
    // resynchronises and the ticks in between are lost.
    const bool chosen = next <= timer.sleep_end_us;
    if (!chosen && now_us - next > kMaxBacklogUs) {
      timer.start_us += now_us - next;
    }
    ++timer.ticks;
    timer.next_us = tick_time_us(timer.ticks + 1);
    if (chosen || timer.owed < kMaxOwedTicks) ++timer.owed;
  }
}

void timer_raise_owed() {
  // A tick the CPU has not taken yet (masked, or the last one still in service) would swallow the
  // next: that one waits for a later safe point.
  if (timer.owed > 0 && !(pic_requests(0) & 1)) {
    --timer.owed;
    pic_raise(0);
  }
}

void timer_catch_up(int64_t now_us) {
  if (now_us < timer.next_us && timer.owed == 0) return;  // nearly every safe point
  timer_count_due(now_us);
  timer_raise_owed();
}

void timer_sleep_chosen(int64_t end_us) {
  timer.sleep_end_us = end_us;
}

int64_t timer_next_tick_us() {
  return timer.next_us;
}
int64_t timer_tick_ahead_us(uint64_t n) {
  return tick_time_us(timer.ticks + n);
}
uint64_t timer_ticks_until(int64_t t_us) {
  if (t_us <= timer.next_us) return 1;
  // The first tick at or after t: n * 65536 / 1193182 s >= t - start.
  const auto since_start = static_cast<uint64_t>(t_us - timer.start_us);
  const uint64_t n = (since_start * kPitHz + kTickDivisor * 1000000 - 1) / (kTickDivisor * 1000000);
  return n - timer.ticks;
}
uint64_t timer_ticks() {
  return timer.ticks - timer.owed;
}
uint64_t timer_owed() {
  return timer.owed;
}
bool timer_behind(int64_t now_us) {
  return timer.owed > 0 || now_us >= timer.next_us;
}

bool speaker_sounding() {
  return (timer.port61 & 3) == 3;
}
uint16_t speaker_divisor() {
  return timer.divisor;
}

void bios_timer_int(Regs&) {
  ++timer.bios_ticks;
  outb(0x20, 0x20);
}

uint32_t bios_tick_count() {
  return timer.bios_ticks;
}

}  // namespace pc
