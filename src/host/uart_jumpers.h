// Where the PC's UARTs sit, like the jumpers on their cards: COM1-COM4 at 3F8h/4, 2F8h/3, 3E8h/4
// and 2E8h/3, each with its COM port's wire. When the program is given a UART PORT setting, the
// cards are set to match it, read by the same rule as the door reads it (setting/port_setting.h):
// the address of a standard COM port moves that port's UART to the given line; any other address
// gets a UART of its own with COM1's wire behind it, and COM1's UART then has none (one wire is
// never read by two UARTs). Any other setting (none, the FOSSIL and multiport forms, one the door
// refuses) leaves the jumpers as they are.
#pragma once
#include <cstdint>
#include <vector>

namespace host {

struct UartJumper {
  uint16_t base;
  int irq;
  int com;  // 0-3: whose COM port's wire is behind it; -1 none
  bool operator==(const UartJumper&) const = default;
};

// The UARTs to install, given the program's PORT setting (null: none).
std::vector<UartJumper> uart_jumpers(const char* port_setting);

}  // namespace host
