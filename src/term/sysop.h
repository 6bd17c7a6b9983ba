// Sysop keys, the keyboard-inactivity timeout and the speaker alarm.
#pragma once
#include <cstdint>

// Scan codes of the sysop keys.
enum SysopScan : uint8_t {
  SCAN_ALT_H = 0x23,
  SCAN_ALT_X = 0x2D,
  SCAN_ALT_N = 0x31,
  SCAN_F3 = 0x3D,
  SCAN_F4 = 0x3E,
  SCAN_F5 = 0x3F,
  SCAN_F7 = 0x41,
  SCAN_F8 = 0x42,
  SCAN_F9 = 0x43,
  SCAN_F10 = 0x44,
};

// Offered every local key without a character (scan code times 256); carries out its action and
// returns 1 when the table takes it, else 0 and the key goes back to the key poll.
uint16_t sysop_key(uint16_t key);
// F10: the sysop and the caller type to each other until the sysop's Esc.
void sysop_chat();
// F5: the command processor named by COMSPEC, with the tick routine's work suspended meanwhile.
void sysop_shell();
void door_set_keyboard_timeout(uint8_t warn_minutes, uint8_t disconnect_minutes);
void alarm_beep();
void speaker_off();
