#include "pc/machine.h"

#include <algorithm>

#include "pc/console.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/fossil.h"
#include "pc/io_bus.h"
#include "pc/keyboard.h"
#include "pc/multiport.h"
#include "pc/pic.h"
#include "pc/serial_line.h"
#include "pc/timer.h"
#include "pc/uart.h"
#include "pc/video.h"

namespace pc {

Wiring* machine_detail::wired = nullptr;

namespace {

// How far a PC may sleep on past its next tick when the routine at 08h has said nothing.
constexpr uint64_t kQuietIdleTicks = 4;
// The longest sleep, even when nothing is due: about ten minutes.
constexpr int64_t kLongestSleepTicks = 10 * 60 * kPitHz / kTickDivisor;

struct Watches {
  Vector tick_routine = nullptr;
  TickWatch tick = nullptr;
  ClockWatch clock = nullptr;
};

Watches watches;
uint64_t serial_moves_at_wake = 0;
int64_t wake_deadline_us = kNoChange;  // asked for by a wait (wake_by), for the next idle

// The time of the first tick that may change what the PC's programs show.
int64_t quiet_until(int64_t now_us) {
  int64_t ticks = static_cast<int64_t>(kQuietIdleTicks);
  if (watches.tick && get_vector(0x08) == watches.tick_routine) ticks = watches.tick();
  if (watches.clock) {
    const int64_t us = watches.clock();
    if (us < kNoChange - now_us)
      ticks = std::min(ticks, static_cast<int64_t>(timer_ticks_until(now_us + us)));
  }
  return timer_tick_ahead_us(
      static_cast<uint64_t>(std::clamp<int64_t>(ticks, 1, kLongestSleepTicks)));
}

// What a program polling the keyboard waits for: a key, or Ctrl-Break.
bool keyboard_has_input() {
  return keyboard_has_key() || keyboard_break_waiting();
}

}  // namespace

void power_on(Wiring& w) {
  machine_detail::wired = &w;
  watches = Watches{};
  serial_moves_at_wake = serial_moves();
  wake_deadline_us = kNoChange;
  cpu_reset();
  io_unmap_all();
  pic_reset();
  uart_reset_all();
  timer_reset(w.monotonic_us());
  video_reset();
  console_reset();
  keyboard_reset();
  dos_reset();
  fossil_reset();
  multiport_reset();
  set_vector(0x08, bios_timer_int);
  set_vector(0x10, bios_video_int);
  set_vector(0x16, bios_keyboard_int);
  set_vector(0x1B, bios_break_int);
  set_vector(0x21, dos_int);
  set_vector(0x23, dos_ctrl_c_int);
}

int64_t now_us() {
  return wiring().monotonic_us();
}

void idle() {
  idle_by(kNoChange);
}

void idle_by(int64_t deadline_us) {
  const bool held = outside_let_in();
  deadline_us = std::min(deadline_us, wake_deadline_us);
  wake_deadline_us = kNoChange;
  const bool had_input = keyboard_has_input();
  // An idle looks at everything outside, before it sleeps and once it has woken.
  outside_news();
  safe_point();
  const int64_t next = std::min(timer_next_tick_us(), deadline_us);
  const int64_t now = wiring().monotonic_us();
  // Ticks still to be raised come first: sleeping on would leave the PC further behind. Nor can a
  // PC sleep through ticks it cannot take now (interrupts off, inside an interrupt routine).
  // Nor while its ports are still moving bytes, which safe points do, or hold bytes the program
  // has not taken yet: a poll of the keyboard between two of them is no wait.
  const auto ports_quiet = [] {
    return serial_moves() == serial_moves_at_wake && !fossil_input_waiting() &&
           !multiport_input_waiting();
  };
  int64_t latest = next;
  if (!timer_behind(now) && interrupts_enabled() && !in_interrupt_routine() && ports_quiet()) {
    latest = std::max(next, std::min(deadline_us, quiet_until(now)));
    // The clock watch asks DOS the time, a safe point where a port may have moved bytes.
    if (!ports_quiet()) latest = next;
  }
  // A key or a break can come in at a safe point on the way here (that one, or the clock watch's
  // DOS call) with nothing left to end a sleep: the wiring decides a lone Esc there once its wait
  // runs out. The program polled before it came, so it is given back at once.
  if (!had_input && keyboard_has_input()) {
    outside_hold_again(held);
    return;
  }
  timer_sleep_chosen(latest);
  wiring().idle_until_tick(next, latest);
  deliver_owed_ticks();
  outside_news();
  safe_point();
  serial_moves_at_wake = serial_moves();
  outside_hold_again(held);
}

void wake_by(int64_t deadline_us) {
  wake_deadline_us = std::min(wake_deadline_us, deadline_us);
}

void set_tick_watch(Vector routine, TickWatch watch) {
  watches.tick_routine = routine;
  watches.tick = watch;
}

void set_clock_watch(ClockWatch watch) {
  watches.clock = watch;
}

void delay_ms(uint32_t ms) {
  const bool held = outside_let_in();
  int64_t end = wiring().monotonic_us() + static_cast<int64_t>(ms) * 1000;
  safe_point();
  for (int64_t now = wiring().monotonic_us(); now < end; now = wiring().monotonic_us()) {
    wiring().idle_until(std::min(end, timer_next_tick_us()));
    outside_news();
    safe_point();
  }
  outside_hold_again(held);
}

}  // namespace pc
