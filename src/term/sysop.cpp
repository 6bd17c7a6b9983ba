#include "term/sysop.h"

#include <string>

#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/io_bus.h"
#include "serial/com_io.h"
#include "serial/com_port.h"
#include "serial/com_uart_init.h"
#include "serial/tick.h"
#include "state/door_state.h"
#include "term/keys.h"
#include "term/local_cursor.h"
#include "term/output.h"
#include "term/scroll_region.h"
#include "term/status.h"

namespace {

// Where each toggle's two-character copy ("-1" on, " 0" off) sits in a PCBOARD.SYS image.
constexpr size_t kDisplayAt = 0, kPrinterAt = 2, kPageBellAt = 4, kCallerAlarmAt = 6;

// The flag flipped, and in a PCBOARD.SYS run its copy in the image that goes back to the BBS.
uint16_t toggle(uint16_t& flag, size_t image_offset) {
  flag = flag ? 0 : 1;
  std::vector<uint8_t>& image = door_state.pcboard_image;
  if (door_state.drop_kind == PCBOARD_SYS && image.size() >= image_offset + 2) {
    image[image_offset] = flag ? '-' : ' ';
    image[image_offset + 1] = flag ? '1' : '0';
  }
  return flag;
}

void toggle_display() {
  if (toggle(door_state.display_on, kDisplayAt) == 0) {
    local_clear_screen();
    return;
  }
  local_goto(1, 1);
  local_console_puts("<Screen Display On>");
  status_blank();
  status_refresh();
}

// A chat key on both screens; a carriage return brings its line feed.
void echo(uint16_t key) {
  door_putc(static_cast<uint8_t>(key));
  if (key == 13) door_putc(10);
}

// Only Alt-H is left to the sysop when the keys are switched off.
bool keys_off() {
  return door_state.sysop_keys_off & 1;
}

// The PCBoard toggles and the next-caller flag go back to the BBS in PCBOARD.SYS; DOOR.SYS (and
// DOOR32.SYS, which follows it) and CALLINFO.BBS runs leave their keys to the game.
bool toggles_refused() {
  const DropKind k = door_state.drop_kind;
  return k == DOOR_SYS || k == DOOR32_SYS || k == CALLINFO_BBS;
}

}  // namespace

uint16_t sysop_key(uint16_t key) {
  status_state.last_sysop_key = FLAG_KEY_OTHER;
  uint8_t scan = static_cast<uint8_t>(key >> 8);
  if (scan == SCAN_ALT_H) {
    status_next_page();
    return 1;
  }
  if (keys_off()) return 0;
  switch (scan) {
    case SCAN_F5:
      sysop_shell();
      return 1;
    case SCAN_F8:
      door_state.exit_reason = EXIT_SYSOP;
      door_state.must_end = 1;
      return 1;
    case SCAN_F9:
      toggle_display();
      return 1;
    case SCAN_F10:
      sysop_chat();
      return 1;
    default:
      break;
  }
  if (toggles_refused()) return 0;
  switch (scan) {
    case SCAN_ALT_X:
      status_sysop_flag(FLAG_KEY_ALT_X);
      return 1;
    case SCAN_ALT_N:
      status_sysop_flag(FLAG_KEY_ALT_N);
      return 1;
    case SCAN_F3:
      toggle(door_state.printer_on, kPrinterAt);
      status_refresh();
      return 1;
    case SCAN_F7:
      door_state.local_beep_off = toggle(door_state.caller_alarm_on, kCallerAlarmAt);
      status_refresh();
      return 1;
    case SCAN_F4:
      toggle(door_state.page_bell_on, kPageBellAt);
      status_refresh();
      return 1;
    default:
      return 0;
  }
}

void sysop_chat() {
  door_clear_screen();
  door_puts_ansi("Press (ESC) to end chat mode. Sysop chat active. ");
  door_newline();
  while (!door_state.must_end) {
    if (uint16_t from_caller = caller_get_key()) echo(from_caller);
    // The sysop keys stay live; F8 ends the chat through must_end.
    uint16_t key = local_get_key();
    if ((key & 0xFF) == 0) continue;
    if (key == 27) break;
    echo(key);
  }
  door_clear_screen();
  door_puts_ansi("\r\nSysop chat ended. ");
}

void sysop_shell() {
  door_newline();
  door_puts_ansi("Sysop has exited to DOS, please standby ...");
  door_newline();
  // No carrier watch, idle count, refresh count or alarm timing while the sysop is away.
  bool were = pc::save_and_cli();
  tick_state.busy = 1;
  pc::restore_interrupts(were);
  local_region_full();
  uint8_t attr = local_get_attr();
  std::string comspec;
  if (pc::dos_getenv("COMSPEC", comspec)) (void)pc::dos_exec(comspec);
  local_set_attr(attr);
  if (com_port.port_open && com_port.mode == PortMode::uart) {
    // The program may have used the port: it is set up again as the door left it.
    were = pc::save_and_cli();
    com_reinit_uart();
    pc::restore_interrupts(were);
  }
  were = pc::save_and_cli();
  tick_state.busy = 0;
  pc::restore_interrupts(were);
  status_blank();
  status_refresh();
  door_newline();
  door_puts_ansi("Sysop has returned. Thanks for waiting. ");
  door_newline();
}

void door_set_keyboard_timeout(uint8_t warn_minutes, uint8_t disconnect_minutes) {
  tick_state.warn_minutes = warn_minutes;
  tick_state.disconnect_minutes = disconnect_minutes;
  tick_reset_idle();
}

void alarm_beep() {
  if (door_state.display_on == 1 && door_state.local_beep_off != 1) {
    tick_state.beep_on = 1;
    uint8_t speaker = pc::inb(0x61);
    if ((speaker & 3) == 0) {
      pc::outb(0x61, speaker | 3);  // channel 2 gate and speaker data
      pc::outb(0x43, 0xB6);         // channel 2, low then high byte, square wave
    }
    pc::outb(0x42, 0x90);  // divisor 400: about 2983 Hz
    pc::outb(0x42, 0x01);
  }
  if (!door_state.local_mode && !com_port.tx_active) {
    com_wait_transmitter_empty();
    com_send_raw(7);  // the caller's bell, past the transmit queue
  }
}

void speaker_off() {
  pc::outb(0x61, pc::inb(0x61) & static_cast<uint8_t>(~3u));
}
