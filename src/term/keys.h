// Key input from the local keyboard and the caller. A key is a character code 1-255, a local key
// without a character as scan code times 256, a two-byte key from the caller as 13, 0 for none.
#pragma once
#include <cstdint>

struct KeyState {
  uint16_t last_local_key = 0;
  uint16_t caller_prefix_pending = 0;  // the caller sent the zero byte of a two-byte key
};

extern KeyState key_state;

uint16_t door_get_key();
uint16_t door_wait_key();
uint16_t local_get_key();
// The side of one poll that is not the caller's: the time check, a due status refresh and the
// local keyboard (sysop keys carried out); the local key or 0.
uint16_t door_poll_local();
// The caller's side of one poll: a byte from the line, with the two-byte key rule; 0 for none.
uint16_t caller_get_key();
uint16_t door_key_is(uint16_t key);
