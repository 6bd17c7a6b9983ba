// Sysop keys, the keyboard-inactivity timeout and the speaker alarm.
#pragma once
#include <cstdint>

// Offered every local key without a character (scan code times 256); 1 when it took the key.
uint16_t sysop_key(uint16_t key);
void door_set_keyboard_timeout(uint8_t warn_minutes, uint8_t disconnect_minutes);
void alarm_beep();
void speaker_off();
