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
#include "pc/timer.h"
#include "pc/uart.h"
#include "pc/video.h"

namespace pc {
namespace {

Wiring* current = nullptr;

// How far a quiet PC may sleep on past its next tick.
constexpr uint64_t kQuietIdleTicks = 4;

}  // namespace

void power_on(Wiring& w) {
  current = &w;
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

Wiring& wiring() {
  return *current;
}
bool powered_on() {
  return current != nullptr;
}

int64_t now_us() {
  return current->monotonic_us();
}

void idle() {
  safe_point();
  const int64_t next = timer_next_tick_us();
  // Ticks still to be raised come first: sleeping on would leave the PC further behind.
  const bool behind = timer_behind(current->monotonic_us());
  current->idle_until_tick(next, behind ? next : timer_tick_ahead_us(kQuietIdleTicks));
  safe_point();
}

void delay_ms(uint32_t ms) {
  int64_t end = current->monotonic_us() + static_cast<int64_t>(ms) * 1000;
  safe_point();
  for (int64_t now = current->monotonic_us(); now < end; now = current->monotonic_us()) {
    current->idle_until(std::min(end, timer_next_tick_us()));
    safe_point();
  }
}

}  // namespace pc
