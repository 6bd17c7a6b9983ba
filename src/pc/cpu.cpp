#include "pc/cpu.h"

#include <algorithm>

#include "pc/fossil.h"
#include "pc/machine.h"
#include "pc/multiport.h"
#include "pc/pic.h"
#include "pc/timer.h"
#include "pc/uart.h"

namespace pc {
namespace {

struct Cpu {
  bool interrupt_flag = true;
  Vector vectors[256] = {};
  bool in_service_call = false;  // the wiring and the devices are not polled again from within
  bool outside_held = false;     // owed ticks are being delivered: the wiring and lines wait
};

Cpu cpu;

// A rough clock moves every few milliseconds, and a busy PC passes a safe point every few tens of
// nanoseconds: a wiring's rough clock is read at one safe point in this many, and after news.
constexpr int kSafePointsPerRoughRead = 16;

// When the wiring and the ports are looked at next: by the time they asked for, or at once when
// they have news.
struct Outside {
  uint64_t news = 1, news_seen = 0;
  int64_t due_us = Wiring::kServiceEveryTime;
  int64_t rough_clock_lag_us = 0;  // the wiring's, a property of its clock
  int64_t rough_now_us = 0;        // as last read
  int safe_points_since_read = kSafePointsPerRoughRead;
};

Outside outside;

// The time as a safe point takes it: a clock that is exact (no lag) is read every time.
int64_t rough_now(Wiring& w) {
  if (outside.rough_clock_lag_us > 0 && ++outside.safe_points_since_read < kSafePointsPerRoughRead)
    return outside.rough_now_us;
  outside.safe_points_since_read = 0;
  return outside.rough_now_us = w.rough_monotonic_us();
}

void look_outside(Wiring& w, int64_t now) {
  cpu.in_service_call = true;
  outside.news_seen = outside.news;  // what this look itself brings is news for the next one
  int64_t due = w.service(now);
  // Each of them polls its ports; any one may have a line it must look at every time.
  bool every_time = uart_poll_all();
  every_time |= fossil_poll();
  every_time |= multiport_poll();
  if (every_time) due = Wiring::kServiceEveryTime;
  // However quiet the wiring says it is, a busy PC looks again by its next tick.
  outside.due_us = std::min(due, timer_next_tick_us());
  cpu.in_service_call = false;
}

}  // namespace

void outside_news() {
  ++outside.news;
  outside.safe_points_since_read = kSafePointsPerRoughRead;
}

void iret_handler(Regs&) {}

void cpu_reset() {
  cpu.interrupt_flag = true;
  for (Vector& v : cpu.vectors) v = iret_handler;
  cpu.in_service_call = false;
  cpu.outside_held = false;
  outside = Outside{};
  outside.rough_clock_lag_us = wiring().rough_clock_lag_us();
}

void cli() {
  cpu.interrupt_flag = false;
}

void sti() {
  cpu.interrupt_flag = true;
  deliver_interrupts();
}

bool interrupts_enabled() {
  return cpu.interrupt_flag;
}

bool save_and_cli() {
  bool were = cpu.interrupt_flag;
  cpu.interrupt_flag = false;
  return were;
}

void restore_interrupts(bool were_enabled) {
  if (were_enabled) sti();
}

Vector get_vector(uint8_t number) {
  return cpu.vectors[number];
}

void set_vector(uint8_t number, Vector handler) {
  cpu.vectors[number] = handler ? handler : iret_handler;
}

void int86(uint8_t number, Regs& regs) {
  safe_point();
  cpu.vectors[number](regs);
}

void deliver_interrupts() {
  while (cpu.interrupt_flag) {
    int vector = pic_acknowledge();
    if (vector < 0) return;
    // The interrupt gate clears the flag; IRET puts back the flag as it was, that is set.
    cpu.interrupt_flag = false;
    Regs regs;
    cpu.vectors[vector](regs);
    cpu.interrupt_flag = true;
  }
}

void safe_point() {
  if (!powered_on()) return;
  // While owed ticks are delivered, they are raised one by one from there.
  if (cpu.outside_held) {
    deliver_interrupts();
    return;
  }
  Wiring& w = wiring();
  int64_t now = rough_now(w);
  // The exact clock is read only when a tick could be due.
  if (now + outside.rough_clock_lag_us >= timer_next_tick_us()) now = w.monotonic_us();
  timer_catch_up(now);
  if (!cpu.in_service_call && (now >= outside.due_us || outside.news != outside.news_seen))
    look_outside(w, now);
  if (cpu.interrupt_flag) deliver_interrupts();
}

void deliver_owed_ticks() {
  const bool held = cpu.outside_held;
  cpu.outside_held = true;
  timer_count_due(wiring().monotonic_us());
  while (timer_owed() > 1) {
    const uint64_t left = timer_owed();
    timer_raise_owed();
    deliver_interrupts();
    if (timer_owed() == left) break;  // it cannot take them now (interrupts off, masked)
  }
  cpu.outside_held = held;
}

bool outside_let_in() {
  const bool held = cpu.outside_held;
  cpu.outside_held = false;
  return held;
}

void outside_hold_again(bool held) {
  cpu.outside_held = held;
}

bool outside_held() {
  return cpu.outside_held;
}

}  // namespace pc
