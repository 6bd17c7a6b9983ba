#include "term/sysop.h"

#include "state/door_state.h"
#include "pc/io_bus.h"
#include "serial/com_io.h"
#include "serial/com_port.h"
#include "serial/tick.h"

// The sysop-key table is not in place yet: no key is taken, each goes back to the key poll.
uint16_t sysop_key(uint16_t key) {
  (void)key;
  return 0;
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
