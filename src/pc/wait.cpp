#include "pc/wait.h"

#include <algorithm>

#include "pc/cpu.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/pic.h"
#include "pc/serial_card.h"
#include "pc/timer.h"

namespace pc {
namespace {

// A rough clock moves every few milliseconds, and a busy PC passes a safe point every few tens of
// nanoseconds: an outside's rough clock is read at one safe point in this many, and after news.
constexpr int kSafePointsPerRoughRead = 16;
// How far a PC may sleep on past its next tick when the routine at 08h has said nothing.
constexpr uint64_t kQuietIdleTicks = 4;
// The longest sleep, even when nothing is due: about ten minutes.
constexpr int64_t kLongestSleepTicks = 10 * 60 * kPitHz / kTickDivisor;

struct Wait {
  // The one count the outside raises (outside_news), and the value the last look saw.
  uint64_t news = 1, news_seen = 0;
  // When the outside and the ports are looked at next, news or not.
  int64_t look_due_us = Outside::kServiceEveryTime;
  // When the outside asked for its next look, which a sleep ends by as well (kNoChange: only with
  // news), and how often a busy PC looks at it besides (the outside's, a property of it).
  int64_t outside_due_us = kNoChange;
  int64_t look_period_us = kNoChange;
  bool in_look = false;            // the outside and the ports are not looked at again from within
  bool outside_held = false;       // owed ticks are being delivered: the outside and lines wait
  int64_t rough_clock_lag_us = 0;  // the outside's, a property of its clock
  int64_t rough_now_us = 0;        // as last read
  int safe_points_since_read = kSafePointsPerRoughRead;

  uint64_t serial_moves = 0;  // what the PC's ports moved, ever
  uint64_t serial_moves_at_wake = 0;
  int64_t wake_deadline_us = kNoChange;  // asked for by a wait (wake_by), for the next idle

  Vector tick_routine = nullptr;
  TickWatch tick_watch = nullptr;
  ClockWatch clock_watch = nullptr;
};

Wait wait;

// ---- A safe point, in order: the clock, the timer, the outside, the interrupts. ----

// The time as a safe point takes it: a clock that is exact (no lag) is read every time, and the
// exact clock whenever a tick could be due.
int64_t safe_point_now(Outside& w) {
  if (wait.rough_clock_lag_us == 0 || ++wait.safe_points_since_read >= kSafePointsPerRoughRead) {
    wait.safe_points_since_read = 0;
    wait.rough_now_us = w.rough_monotonic_us();
  }
  const int64_t now = wait.rough_now_us;
  return now + wait.rough_clock_lag_us >= timer_next_tick_us() ? w.monotonic_us() : now;
}

// The outside takes in what arrived and says when it wants its next look; the ports take in what
// their lines have. A busy PC looks again by then, by the end of the outside's period (nothing
// else looks while it is busy), and however quiet they all are, by its next tick. An outside that
// asks to be looked at every time asks for no wake of its own.
void look_outside(Outside& w, int64_t now) {
  wait.in_look = true;
  wait.news_seen = wait.news;  // what this look itself brings is news for the next one
  const int64_t due = w.service(now);
  wait.outside_due_us = due == Outside::kServiceEveryTime ? kNoChange : due;
  int64_t look = wait.look_period_us < kNoChange - now ? now + wait.look_period_us : kNoChange;
  look = serial_cards_poll() ? Outside::kServiceEveryTime : std::min(look, due);
  wait.look_due_us = std::min(look, timer_next_tick_us());
  wait.in_look = false;
}

bool outside_due(int64_t now) {
  return !wait.in_look && (now >= wait.look_due_us || wait.news != wait.news_seen);
}

// ---- The sleep an idle or a delay may take. ----

// What a program polling the keyboard waits for: a key, or Ctrl-Break.
bool keyboard_has_input() {
  return keyboard_has_key() || keyboard_break_waiting();
}

// Ports that moved nothing since the PC last woke and, for a poll, hold nothing the program has
// not taken. A delay takes nothing until its end: what its ports hold waits for it there.
bool ports_quiet(Waiting waiting) {
  return wait.serial_moves == wait.serial_moves_at_wake &&
         (waiting == Waiting::for_time || !serial_cards_input_waiting());
}

// The time of the first tick that may change what the PC's programs show. The clock watch is
// asked first: it asks DOS the time, a call where a break that comes in meets the program's break
// routine, and the tick routine's watch then sees what that routine did (a run that must end).
int64_t quiet_until(int64_t now_us, Waiting waiting) {
  int64_t clock_ticks = kNoChange;
  if (wait.clock_watch) {
    const int64_t us = wait.clock_watch();
    if (us < kNoChange - now_us) clock_ticks = static_cast<int64_t>(timer_ticks_until(now_us + us));
  }
  int64_t ticks = static_cast<int64_t>(kQuietIdleTicks);
  if (wait.tick_watch && get_vector(0x08) == wait.tick_routine) ticks = wait.tick_watch(waiting);
  return timer_tick_ahead_us(static_cast<uint64_t>(
      std::clamp<int64_t>(std::min(ticks, clock_ticks), 1, kLongestSleepTicks)));
}

// The one answer to "until when may the PC sleep?", for a wait that ends at deadline_us (kNoChange:
// none of its own). The end of its next step comes first: its next tick, the end of the wait, or
// the time the outside asked for its next look by (a key sequence to decide), whichever is first.
// Ticks still to be raised come first: sleeping on would leave the PC further behind. Nor can a PC
// sleep through ticks it cannot take now (interrupts off, inside an interrupt routine). Nor while
// its ports are still moving bytes, which safe points do, or, for a poll, hold bytes the program
// has not taken yet: a poll of the keyboard between two of them is no wait. Otherwise it sleeps to
// the first tick its programs say may change something, as long as the wait lasts; a delay too,
// whose program looks at nothing before its end.
int64_t sleep_deadline(int64_t now, int64_t deadline_us, Waiting waiting) {
  deadline_us = std::min(deadline_us, wait.outside_due_us);
  const int64_t next = std::min(timer_next_tick_us(), deadline_us);
  if (timer_behind(now) || !interrupts_enabled() || in_interrupt_routine() || !ports_quiet(waiting))
    return next;
  const int64_t latest = std::max(next, std::min(deadline_us, quiet_until(now, waiting)));
  // The clock watch asks DOS the time, a safe point where a port may have moved bytes.
  return ports_quiet(waiting) ? latest : next;
}

// A sleep chosen, and what follows it: the ticks slept through are delivered, then what woke the
// PC is taken in. Its ports start counting again from here.
void sleep_until(int64_t until_us) {
  timer_sleep_chosen(until_us);
  outside().idle_until(until_us);
  const int64_t woke_us = outside().monotonic_us();
  deliver_owed_ticks();
  // A sleep that ran to its end: nothing woke it, so what the look finds (a line read only when
  // looked at: a modem's CTS) changed unseen during it, and is served before the tick of now. The
  // tick's routine reads the line's status (the carrier watch) and would clear the change before
  // the line's own routine saw it, as the sleep lands on the very tick of that watch. What woke
  // the PC sooner came after the tick of now, and is taken in after it.
  outside_news();
  if (woke_us >= until_us && !wait.in_look) {
    look_outside(outside(), woke_us);
    if (interrupts_enabled()) deliver_interrupts();
  }
  safe_point();
  wait.serial_moves_at_wake = wait.serial_moves;
}

}  // namespace

void outside_news() {
  ++wait.news;
  wait.safe_points_since_read = kSafePointsPerRoughRead;
}

void safe_point() {
  if (!powered_on()) return;
  // While owed ticks are delivered, they are raised one by one from there.
  if (wait.outside_held) {
    deliver_interrupts();
    return;
  }
  Outside& w = outside();
  const int64_t now = safe_point_now(w);
  timer_catch_up(now);
  if (outside_due(now)) look_outside(w, now);
  if (interrupts_enabled()) deliver_interrupts();
}

// ---- An idle, in order: look, choose the sleep, sleep, deliver the ticks slept, look again. A
// delay the same, with a look before it sleeps only when one is due. ----

void idle() {
  idle_by(kNoChange);
}

void idle_by(int64_t deadline_us) {
  const bool held = outside_let_in();
  deadline_us = std::min(deadline_us, wait.wake_deadline_us);
  wait.wake_deadline_us = kNoChange;
  const bool had_input = keyboard_has_input();
  // An idle looks at everything outside, before it sleeps and once it has woken.
  outside_news();
  safe_point();
  const int64_t until = sleep_deadline(outside().monotonic_us(), deadline_us, Waiting::for_input);
  // A key or a break can come in at a safe point on the way here (that one, or the clock watch's
  // DOS call) with nothing left to end a sleep: the outside decides a lone Esc there once its wait
  // runs out. The program polled before it came, so it is given back at once.
  if (!had_input && keyboard_has_input()) {
    outside_hold_again(held);
    return;
  }
  sleep_until(until);
  outside_hold_again(held);
}

void wake_by(int64_t deadline_us) {
  wait.wake_deadline_us = std::min(wait.wake_deadline_us, deadline_us);
}

bool delay_until(int64_t end_us) {
  const bool held = outside_let_in();
  const bool had_break = keyboard_break_waiting();
  safe_point();
  const int64_t now = outside().monotonic_us();
  const bool ahead = now < end_us;
  if (ahead) {
    const int64_t until = sleep_deadline(now, end_us, Waiting::for_time);
    // A break can come in on the way here as a key can on an idle's: a delay that looks for one
    // when it wakes does so at once.
    if (had_break || !keyboard_break_waiting()) sleep_until(until);
  }
  outside_hold_again(held);
  return ahead;
}

void delay_ms(uint32_t ms) {
  const int64_t end = outside().monotonic_us() + static_cast<int64_t>(ms) * 1000;
  while (delay_until(end)) {}
}

void set_tick_watch(Vector routine, TickWatch watch) {
  wait.tick_routine = routine;
  wait.tick_watch = watch;
}

void set_clock_watch(ClockWatch watch) {
  wait.clock_watch = watch;
}

// ---- A poll that found nothing. ----

namespace {
bool counted(PollRule rule) {
  return rule.names_its_tick || !in_interrupt_routine();
}
}  // namespace

bool poll_is_wait(PollRepeats& r, PollRule rule, PollSeen seen) {
  if (!counted(rule)) return false;
  if (r.count > 0 && r.last == seen) {
    if (r.count < rule.polls_to_idle) ++r.count;
  } else {
    r = PollRepeats{seen, 1};
  }
  return r.count == rule.polls_to_idle && interrupts_enabled();
}

void poll_waited(PollRepeats& r, PollRule rule, PollSeen seen) {
  r = PollRepeats{seen, rule.polls_to_idle - 1};
}

void poll_other_call(PollRepeats& r, PollRule rule) {
  if (counted(rule)) r.count = 0;
}

void serial_moved() {
  ++wait.serial_moves;
}

uint64_t serial_moves() {
  return wait.serial_moves;
}

// ---- Owed ticks, and the outside held meanwhile. ----

void deliver_owed_ticks() {
  const bool held = wait.outside_held;
  wait.outside_held = true;
  timer_count_due(outside().monotonic_us());
  while (timer_owed() > 1) {
    const uint64_t left = timer_owed();
    timer_raise_owed();
    deliver_interrupts();
    if (timer_owed() == left) break;  // it cannot take them now (interrupts off, masked)
  }
  wait.outside_held = held;
}

bool outside_let_in() {
  const bool held = wait.outside_held;
  wait.outside_held = false;
  return held;
}

void outside_hold_again(bool held) {
  wait.outside_held = held;
}

bool outside_held() {
  return wait.outside_held;
}

void wait_reset() {
  const uint64_t moves = wait.serial_moves;
  wait = Wait{};
  wait.serial_moves = wait.serial_moves_at_wake = moves;
  wait.rough_clock_lag_us = outside().rough_clock_lag_us();
  wait.look_period_us = outside().look_period_us();
}

}  // namespace pc
