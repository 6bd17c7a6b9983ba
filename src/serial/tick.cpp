#include "serial/tick.h"

#include "pc/cpu.h"
#include "pc/regs.h"
#include "pc/uart.h"
#include "serial/com_driver.h"
#include "serial/com_port.h"
#include "serial/com_registers.h"
#include "serial/upcalls.h"
#include "state/door_state.h"

TickState tick_state;
uint16_t status_refresh_due = 0;

namespace {

constexpr uint16_t kTicksPerSecond = 19;  // a tick-second: ticks counts past 18
constexpr uint8_t kSecondsPerMinute = 59;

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
  tick_state.carrier_countdown = 9;
  if (carrier_seen()) return true;
  // Misses are never forgiven: the tenth of the run ends it, consecutive or not.
  if (++tick_state.carrier_misses <= 9) return true;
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

}  // namespace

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
