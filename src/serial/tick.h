// The timer-tick routine: carrier watch, keyboard-inactivity count with its alarm, status-line
// refresh timing and the end of an alarm. Installed at vector 08h by com_open for every run.
#pragma once
#include <cstdint>

struct TickState {
  uint16_t ticks = 0;
  uint16_t carrier_countdown = 10;
  uint16_t busy = 0;
  uint16_t carrier_misses = 0;
  uint8_t warn_minutes = 2;
  uint8_t disconnect_minutes = 5;
  uint8_t idle_minutes = 0;
  uint8_t idle_seconds = 0;
  uint8_t status_seconds = 0;
  uint16_t beep_ticks = 4;
  uint16_t beep_on = 0;
};

extern TickState tick_state;
// Set every 59 tick-seconds and by the local clear screen; served by the next key poll.
extern uint16_t status_refresh_due;

namespace pc {
struct Regs;
enum class Waiting;
}  // namespace pc
void tick_isr(pc::Regs& regs);
// How many ticks from now (1: the next) the routine first does more than count: ends an alarm,
// asks for a status refresh, ends an idle minute that sounds the alarm, or looks at a carrier
// that may have changed unseen or counts the miss that ends the run. The PC's watch of tick_isr.
int64_t tick_ticks_to_change(pc::Waiting waiting);
// Restart the keyboard-inactivity count (interrupts disabled while it is zeroed).
void tick_reset_idle();
