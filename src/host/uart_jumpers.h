// Where the PC's UARTs sit, like the jumpers on their cards: COM1-COM4 at 3F8h/4, 2F8h/3, 3E8h/4
// and 2E8h/3, each with its COM port's wire. When the program is given a UART PORT setting
// (PORT:address:line, hexadecimal and decimal, any case), the cards are set to match it: the
// address of a standard COM port moves that port's UART to the given line; any other address
// gets a UART of its own with COM1's wire behind it, and COM1's UART then has none (one wire is
// never read by two UARTs). A setting this does not take as written (the FOSSIL and multiport
// forms, a line above 15, an address below 100h, where the PC's own devices sit, anything
// malformed) leaves the jumpers as they are; the door's own parser has its say about it.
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

// The standard address and line of COM1..COM4 (index 0-3).
UartJumper uart_standard_jumper(int com);
// Reads a UART PORT setting: false when the text is not one as written above.
bool uart_port_setting(const char* text, uint16_t& base, int& irq);
// The UARTs to install, given the program's PORT setting (null: none).
std::vector<UartJumper> uart_jumpers(const char* port_setting);

}  // namespace host
