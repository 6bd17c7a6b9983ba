#include "setting/port_setting.h"

#include <cstring>

namespace {

// The text is worked on in a scratch of 15 characters and a NUL.
constexpr int kScratch = 16;
constexpr int kColonsLookedAt = 12;
constexpr int kAddressStart = 5;  // just after "PORT:"
constexpr int kAddressDigits = 4;
constexpr int kLineDigits = 2;
constexpr uint16_t kHighestLine = 15;
// Below this the ports are the system board's (interrupt controllers, timer, keyboard). An address
// that begins with F or D is a driver's form, so a UART's eight registers never run past FFFFh.
constexpr unsigned kFirstCardPort = 0x100;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'F');
}

PortSetting malformed() {
  return PortSetting{PortSettingForm::malformed};
}

// PORT:F:n and PORT:D:n: one digit, 1-9 for the FOSSIL, whose ports count from 0.
PortSetting driver(char kind, char digit) {
  const bool fossil = kind == 'F';
  if (!is_digit(digit) || (fossil && digit == '0')) return malformed();
  PortSetting s;
  s.form = fossil ? PortSettingForm::fossil : PortSettingForm::multiport;
  s.driver_port = static_cast<uint16_t>(digit - '0' - (fossil ? 1 : 0));
  return s;
}

// An address or line that is not a number is refused: read as 0 it would put the UART routine
// on the timer's vector.
PortSetting uart(const char* address, const char* line_field) {
  unsigned base = 0;
  if (!address[0]) return malformed();
  for (int i = 0; i < kAddressDigits && address[i]; ++i) {
    const char c = address[i];
    if (!is_hex_digit(c)) return malformed();
    base = base << 4 | static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
  }
  if (!is_digit(line_field[0])) return malformed();
  unsigned line = 0;
  for (int i = 0; i < kLineDigits && is_digit(line_field[i]); ++i)
    line = line * 10 + static_cast<unsigned>(line_field[i] - '0');
  if (line > kHighestLine || base < kFirstCardPort) return malformed();
  PortSetting s;
  s.form = PortSettingForm::uart;
  s.uart_base = static_cast<uint16_t>(base);
  s.irq = static_cast<uint16_t>(line);
  return s;
}

}  // namespace

PortSetting port_setting_read(const char* text) {
  if (!text) return PortSetting{};
  char buffer[kScratch] = "";
  for (int i = 0; i < kScratch - 1 && text[i]; ++i) {
    const char c = text[i];
    buffer[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (!std::strstr(buffer, "PORT")) return PortSetting{};

  int colons = 0;
  int field_end = -1;  // the colon that ends the address field
  for (int i = 0; i < kColonsLookedAt; ++i) {
    if (buffer[i] != ':') continue;
    buffer[i] = '\0';
    ++colons;
    if (i >= kAddressStart && field_end < 0) field_end = i;
  }
  if (colons != 2) return malformed();

  // Without a colon after the address there is no line field.
  const char* address = buffer + kAddressStart;
  const char* line_field = field_end >= 0 ? buffer + field_end + 1 : "";
  if (address[0] == 'F' || address[0] == 'D') return driver(address[0], line_field[0]);
  return uart(address, line_field);
}
