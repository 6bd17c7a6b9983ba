#include "serial/tick.h"

#include <algorithm>

#include "pc/cpu.h"
#include "pc/fossil.h"
#include "pc/multiport.h"
#include "pc/regs.h"
#include "pc/uart.h"
#include "pc/video.h"
#include "pc/wait.h"
#include "serial/com_driver.h"
#include "serial/com_port.h"
#include "serial/com_queue.h"
#include "serial/com_registers.h"
#include "serial/upcalls.h"
#include "state/door_state.h"

TickState tick_state;
uint16_t status_refresh_due = 0;

namespace {

constexpr uint16_t kTicksPerSecond = 19;  // a tick-second: ticks counts past 18
constexpr uint8_t kSecondsPerMinute = 59;
constexpr uint16_t kMissesToEnd = 10;
constexpr uint16_t kTicksBetweenChecks = 9;

bool carrier_seen() {
  if (com_port.mode == PortMode::uart) return uart_read(pc::kUartMsr) & pc::kMsrDcd;
  return com_driver_carrier();
}

// A remote run without a usable port (a COM number outside 1-4 and no PORT setting) has no line
// to watch: its UART address is 0, and reading there would find whatever answers at port 6.
bool carrier_watched() {
  return !door_state.local_mode && com_port.mode != PortMode::none;
}

void beep() {
  if (serial_upcalls.alarm_beep) serial_upcalls.alarm_beep();
}

// Returns false when the carrier was found gone for good.
bool watch_carrier() {
  uint8_t countdown = static_cast<uint8_t>(tick_state.carrier_countdown - 1);
  tick_state.carrier_countdown = countdown;
  if (countdown != 0) return true;
  tick_state.carrier_countdown = kTicksBetweenChecks;
  if (carrier_seen()) return true;
  // Misses are never forgiven: the tenth of the run ends it, consecutive or not.
  if (++tick_state.carrier_misses < kMissesToEnd) return true;
  com_port.carrier_lost = 1;
  door_state.exit_reason = EXIT_CARRIER_LOST;
  door_state.must_end = 1;
  return false;
}

void count_idle_minute() {
  ++tick_state.idle_minutes;
  if (tick_state.idle_minutes < tick_state.warn_minutes) return;
  if (tick_state.idle_minutes == tick_state.disconnect_minutes) {
    // Set before the last alarm, so that its wait for the transmitter does not hold it up.
    com_port.keyboard_timeout = 1;
    door_state.exit_reason = EXIT_KEYBOARD_TIMEOUT;
    beep();
    door_state.must_end = 1;
  } else {
    beep();
  }
}

void count_tick_second() {
  tick_state.ticks = 0;
  if (++tick_state.status_seconds == kSecondsPerMinute) {
    tick_state.status_seconds = 0;
    status_refresh_due = 1;
  }
  if (++tick_state.idle_seconds == kSecondsPerMinute) {
    tick_state.idle_seconds = 0;
    count_idle_minute();
  }
}

void end_alarm_when_due() {
  if (!tick_state.beep_on) return;
  if (--tick_state.beep_ticks != 0) return;
  tick_state.beep_ticks = 4;
  tick_state.beep_on = 0;
  if (serial_upcalls.speaker_off) serial_upcalls.speaker_off();
}

// What the carrier checks will find while the PC sleeps, read without touching the port.
pc::CarrierOutlook carrier_outlook() {
  switch (com_port.mode) {
    case PortMode::uart:
      return pc::uart_carrier_outlook(com_port.uart_base);
    case PortMode::fossil:
      return pc::fossil_carrier_outlook(door_state.com_number);
    case PortMode::multiport:
      return pc::multiport_carrier_outlook(door_state.com_number);
    case PortMode::none:
      break;
  }
  return pc::CarrierOutlook::changing;
}

// Ticks from now to the one that makes the count of tick-seconds reach `seconds` more (1 and up).
int64_t ticks_to_seconds(int64_t seconds) {
  const int64_t to_next =
      tick_state.ticks < kTicksPerSecond ? kTicksPerSecond - tick_state.ticks : 1;
  return to_next + (seconds - 1) * kTicksPerSecond;
}

// Tick-seconds until a count that reaches 59 and starts again next does so.
int64_t seconds_to_minute(uint8_t count) {
  return count < kSecondsPerMinute ? kSecondsPerMinute - count : 1;
}

}  // namespace

int64_t tick_ticks_to_change(pc::Waiting waiting) {
  // The door has something to do that it has not come to yet: a run that must end, or, for a key
  // poll (a PC idles at a look at the keyboard between the steps of one poll), bytes not taken
  // from its queue, which a delay leaves there till its end. A tick's wait at most, as if nothing
  // were watched.
  if (door_state.must_end || (waiting == pc::Waiting::for_input && rx_queue.count > 0)) return 1;
  if (tick_state.busy) return pc::kNoChange;  // switched off for the DOS shell: nothing counts
  int64_t ticks = pc::kNoChange;
  if (tick_state.beep_on) ticks = tick_state.beep_ticks ? tick_state.beep_ticks : 1;
  if (com_port.carrier_lost) return ticks;
  if (carrier_watched()) {
    const int64_t to_check =
        (tick_state.carrier_countdown & 0xFF) ? tick_state.carrier_countdown & 0xFF : 256;
    switch (carrier_outlook()) {
      case pc::CarrierOutlook::changing:
        ticks = std::min(ticks, to_check);
        break;
      case pc::CarrierOutlook::steady_off: {
        const int64_t checks_left =
            tick_state.carrier_misses < kMissesToEnd ? kMissesToEnd - tick_state.carrier_misses : 1;
        ticks = std::min(ticks, to_check + (checks_left - 1) * kTicksBetweenChecks);
        break;
      }
      case pc::CarrierOutlook::steady_on:
        break;  // every check finds it: only counting
    }
  }
  // The status line's minute changes only the sysop's screen: while nobody watches it, the PC
  // sleeps through it, and the refresh is drawn when the PC next wakes (a console that comes to
  // watch wakes it).
  if (pc::screen_watched())
    ticks = std::min(ticks, ticks_to_seconds(seconds_to_minute(tick_state.status_seconds)));
  // The idle minutes below the warning pass unseen; from it on each sounds the alarm.
  const int minutes = tick_state.idle_minutes + 1 >= tick_state.warn_minutes
                          ? 1
                          : tick_state.warn_minutes - tick_state.idle_minutes;
  const int64_t seconds =
      seconds_to_minute(tick_state.idle_seconds) + (minutes - 1) * int64_t{kSecondsPerMinute};
  return std::min(ticks, ticks_to_seconds(seconds));
}

void tick_isr(pc::Regs& regs) {
  // Entered with interrupts disabled. A second timer interrupt that finds the routine at work (or
  // switched off for the DOS shell) only passes on.
  if (!tick_state.busy) {
    tick_state.busy = 1;
    pc::sti();
    if (!com_port.carrier_lost) {
      ++tick_state.ticks;
      bool carrier = !carrier_watched() || watch_carrier();
      if (carrier && tick_state.ticks >= kTicksPerSecond) count_tick_second();
    }
    end_alarm_when_due();
    tick_state.busy = 0;
    pc::cli();
  }
  if (com_port.saved_timer_vector) com_port.saved_timer_vector(regs);
}

void tick_reset_idle() {
  bool were = pc::save_and_cli();
  tick_state.idle_seconds = 0;
  tick_state.idle_minutes = 0;
  pc::restore_interrupts(were);
}
