#include "host/uart_jumpers.h"

#include <cctype>

namespace host {
namespace {

constexpr UartJumper kStandard[4] = {{0x3F8, 4, 0}, {0x2F8, 3, 1}, {0x3E8, 4, 2}, {0x2E8, 3, 3}};

// Below this the ports are the system board's (interrupt controllers, timer, keyboard).
constexpr unsigned kFirstCardPort = 0x100;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

UartJumper uart_standard_jumper(int com) {
  return kStandard[com];
}

bool uart_port_setting(const char* text, uint16_t& base, int& irq) {
  if (text == nullptr) return false;
  const char* p = text;
  for (char c : {'P', 'O', 'R', 'T', ':'}) {
    if (std::toupper(static_cast<unsigned char>(*p)) != c) return false;
    ++p;
  }
  // The door takes an address beginning with F or D as the FOSSIL or multiport form.
  char first = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  if (first == 'F' || first == 'D') return false;
  unsigned address = 0;
  int digits = 0;
  for (; *p != ':' && *p != '\0'; ++p, ++digits) {
    int d = hex_digit(*p);
    if (d < 0 || digits == 4) return false;
    address = address * 16 + static_cast<unsigned>(d);
  }
  if (digits == 0 || *p != ':') return false;
  ++p;
  int line = 0;
  digits = 0;
  for (; *p != '\0'; ++p, ++digits) {
    if (*p < '0' || *p > '9' || digits == 2) return false;
    line = line * 10 + (*p - '0');
  }
  if (digits == 0 || line > 15 || address < kFirstCardPort) return false;
  base = static_cast<uint16_t>(address);
  irq = line;
  return true;
}

std::vector<UartJumper> uart_jumpers(const char* port_setting) {
  std::vector<UartJumper> uarts(std::begin(kStandard), std::end(kStandard));
  uint16_t base;
  int irq;
  if (!uart_port_setting(port_setting, base, irq)) return uarts;
  for (UartJumper& u : uarts) {
    if (u.base == base) {
      u.irq = irq;
      return uarts;
    }
  }
  uarts[0].com = -1;
  uarts.push_back(UartJumper{base, irq, 0});
  return uarts;
}

}  // namespace host
