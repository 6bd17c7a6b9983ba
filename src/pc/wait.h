// How the PC waits: what a safe point lets in, when a program's poll is a wait, and how an idle
// or a delay chooses its sleep and wakes. Read wait.cpp from the top: the phases of a safe point,
// then the one function that says until when the PC may sleep, then those of an idle and a delay.
// The outside is only asked to sleep until then (Outside::idle_until).
//
// The outside (the outside and the serial lines) tells the PC of a change with outside_news()
// (outside.h); the PC's ports count what they move with serial_moved(). A program's poll that
// finds nothing (the same question answered the same way) is told to poll_answered(), which
// idles the PC in its place.
#pragma once
#include <cstdint>

#include "pc/regs.h"

namespace pc {

// Let due timer ticks, the outside and the ports (when they asked for a look by now, or have news)
// and pending interrupts in. Every PC entry point calls it first.
void safe_point();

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
// A platform delay: time passes on the PC's clock, with every tick delivered by its end.
void delay_ms(uint32_t ms);
// One sleep of a delay that ends at end_us, chosen as an idle's is: to its end, unless something
// arrives or a tick routine says it changes something first. False, with no sleep, once the end
// has come. A delay that must look at something when the PC wakes (a break, the run's end) calls
// it until then and looks after each; a break that comes in on the way to the sleep is given back
// at once.
bool delay_until(int64_t end_us);

constexpr int64_t kNoChange = INT64_MAX;
// What a sleeping PC waits for besides the end of its wait: a program's poll that found nothing
// waits for what arrives, which it takes once it wakes; a delay only for its end, taking nothing
// before then.
enum class Waiting { for_input, for_time };
// How many ticks from now (1: the next) a timer routine first does more than count, or kNoChange,
// for a PC that waits so.
using TickWatch = int64_t (*)(Waiting waiting);
// How long from now (µs) a program's answer to the time of day stays as it is, or kNoChange.
using ClockWatch = int64_t (*)();
// The watch of the timer routine installed at 08h: asked only while that routine is there.
void set_tick_watch(Vector routine, TickWatch watch);
// A program that acts on the time of day (null: none).
void set_clock_watch(ClockWatch watch);

// A poll that found nothing. A program that polls in a loop asks the same question and gets the
// same answer: the kPollsToIdle-th such poll in a row idles the PC in its place (until the next
// tick, or until a line or the keyboard has something), and so does every further one. What
// the poll is and what it found, as the device sees it, is a PollSeen: which call of which port
// and its answer, or the tick it falls in and what the ports have moved by then. Only while the
// interrupt flag is set, since nothing could wake a CPU with interrupts off.
//
// A poll that names its tick is a wait wherever it is made, also in an interrupt routine (a
// tick routine waiting for its transmitter). One that does not (a driver's status call) would
// add up the carrier checks a timer routine makes a tick apart: inside an interrupt routine such
// polls are not counted.
constexpr int kPollsToIdle = 8;
struct PollRule {
  int polls_to_idle = kPollsToIdle;
  bool names_its_tick = true;
};
constexpr PollRule kTickPoll{};
constexpr PollRule kCallPoll{kPollsToIdle, false};
struct PollSeen {
  uint64_t poll = 0;
  uint64_t answer = 0;
  bool operator==(const PollSeen&) const = default;
};
struct PollRepeats {
  PollSeen last;
  int count = 0;
};
// Counts the poll seen(); true when it idled, and then seen() is asked again, as the poll stands
// once the PC has woken, and counts as the poll before the next. A device that answers what the
// wait found reads its answer again.
template <typename Seen>
bool poll_answered(PollRepeats& r, PollRule rule, Seen seen);
// Any other call of the device: the next poll starts a new count.
void poll_other_call(PollRepeats& r, PollRule rule);

// Every port model counts here what moves (bytes between it and its line or the program, a change
// of the lines): a PC whose ports moved anything since it last woke is still at work, and sleeps
// no further than its next tick.
void serial_moved();
uint64_t serial_moves();

// Deliver the ticks the timer owes (those a sleeping PC slept through) before the outside and the
// serial lines are looked at again: what woke the PC is taken in after the ticks that came before
// it, so a byte that ends a long silence finds the silence counted in full. The last, the tick of
// now, is left for the next safe point, which looks at the lines first.
void deliver_owed_ticks();
// A wait inside a tick routine delivered so waits for something from outside: it lets the
// outside in for its length (outside_let_in returns what outside_hold_again puts back).
bool outside_let_in();
void outside_hold_again(bool held);
bool outside_held();

// Power-on: nothing seen, nothing asked for; the outside's clock lag read once.
void wait_reset();

// The two steps of poll_answered.
bool poll_is_wait(PollRepeats& r, PollRule rule, PollSeen seen);
void poll_waited(PollRepeats& r, PollRule rule, PollSeen seen);

template <typename Seen>
bool poll_answered(PollRepeats& r, PollRule rule, Seen seen) {
  if (!poll_is_wait(r, rule, seen())) return false;
  idle();
  poll_waited(r, rule, seen());
  return true;
}

}  // namespace pc
