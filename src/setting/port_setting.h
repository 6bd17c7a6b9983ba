// The PORT setting, read by one rule for the door's port set-up and for the PC's jumpers, so that
// a UART always sits where the door looks for it, or both refuse the setting alike. Pure: it
// reads text and knows no device.
//
// The forms, letters in either case: PORT:address:line, a UART at the hexadecimal address (its
// first 4 characters count) on interrupt line 0-15 (the decimal number at the start of its
// first 2 characters); PORT:F:n, the FOSSIL driver's port n - 1 (n 1-9); PORT:D:n, the multiport
// driver's port n (0-9). The setting is looked for in the first 15 characters of its text, its
// colons among the first 12, and its fields are taken by position, so the text begins with
// PORT and its colon.
#pragma once
#include <cstdint>

enum class PortSettingForm : uint8_t { absent, uart, fossil, multiport, malformed };

struct PortSetting {
  PortSettingForm form = PortSettingForm::absent;
  uint16_t uart_base = 0;    // uart: the UART's first register, 100h or above
  uint16_t irq = 0;          // uart: its interrupt line, 0-15
  uint16_t driver_port = 0;  // fossil, multiport: the port handed to the driver
};

// absent: no PORT in the text (or no text). malformed: PORT, but in none of the forms; also a
// UART address below 100h, where the PC's own devices sit.
PortSetting port_setting_read(const char* text);
