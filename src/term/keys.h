// Key input from the local keyboard and the caller. A key is a character code 1-255, a local key
// without a character as scan code times 256, a two-byte key from the caller as 13, 0 for none.
#pragma once
#include <cstdint>

uint16_t door_get_key();
uint16_t door_wait_key();
uint16_t local_get_key();
uint16_t door_key_is(uint16_t key);
