#include "term/keys.h"

#include "pc/cpu.h"
#include "pc/regs.h"
#include "serial/com_io.h"
#include "serial/tick.h"
#include "state/door_state.h"
#include "term/status.h"
#include "term/sysop.h"
#include "term/upcalls.h"

KeyState key_state;

uint16_t local_get_key() {
  pc::Regs check;
  check.ax = 0x0100;
  pc::int86(0x16, check);
  if (check.zero) {
    key_state.last_local_key = 0;
    return 0;
  }
  pc::Regs read;
  read.ax = 0x0000;
  pc::int86(0x16, read);
  if (pc::al(read) != 0) {
    key_state.last_local_key = pc::al(read);
  } else {
    uint16_t key = static_cast<uint16_t>(pc::ah(read) << 8);
    key_state.last_local_key = sysop_key(key) ? 0 : key;
  }
  tick_reset_idle();
  return key_state.last_local_key;
}

uint16_t door_poll_local() {
  if (term_upcalls.check_time) term_upcalls.check_time();
  if (status_refresh_due) status_refresh();
  return local_get_key();
}

uint16_t door_get_key() {
  uint16_t key = door_poll_local();
  if (key) return key;
  return caller_get_key();
}

uint16_t caller_get_key() {
  if (!com_byte_ready()) return 0;
  uint8_t byte = com_get_byte();
  if (!key_state.caller_prefix_pending) {
    if (byte == 0) {
      key_state.caller_prefix_pending = 1;
      return 0;
    }
    return byte;
  }
  // A 14 after the prefix is dropped; the byte after it is taken as the second byte.
  if (byte == 14) return 0;
  key_state.caller_prefix_pending = 0;
  return 13;
}

uint16_t door_wait_key() {
  for (;;) {
    uint16_t key = door_get_key();
    if (door_state.must_end) return 1;
    if (key) return key;
  }
}

uint16_t door_key_is(uint16_t key) {
  return door_get_key() == key ? 1 : 0;
}
