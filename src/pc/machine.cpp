#include "pc/machine.h"

#include "pc/ansi_console.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/io_bus.h"
#include "pc/keyboard.h"
#include "pc/pic.h"
#include "pc/serial_card.h"
#include "pc/timer.h"
#include "pc/video.h"
#include "pc/wait.h"

namespace pc {

Wiring* machine_detail::wired = nullptr;

void power_on(Wiring& w) {
  machine_detail::wired = &w;
  wait_reset();
  cpu_reset();
  io_unmap_all();
  pic_reset();
  serial_cards_reset();
  timer_reset(w.monotonic_us());
  video_reset();
  ansi_console_reset();
  keyboard_reset();
  dos_reset();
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

}  // namespace pc
