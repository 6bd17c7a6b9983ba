// The hardware a direct UART run touches: the port's UART, reached at its base address, and the
// two interrupt controllers. The UART's registers and bits are named in pc/uart.h, the
// controllers' ports and commands in pc/pic.h.
#pragma once
#include <cstdint>

#include "pc/io_bus.h"
#include "pc/pic.h"
#include "pc/uart.h"
#include "serial/com_port.h"

// The interrupt enable values of the transmitter's two states: running asks for the
// holding-register-empty interrupt, idle (or held) leaves it off and watches the line status.
constexpr uint8_t kIerRunning = pc::kIerReceivedData | pc::kIerTxEmpty | pc::kIerModemStatus;
constexpr uint8_t kIerIdle = pc::kIerReceivedData | pc::kIerLineStatus | pc::kIerModemStatus;
// The modem control values: DTR and OUT2 always, RTS on unless the receive ring is full.
constexpr uint8_t kMcrRtsOn = pc::kMcrDtr | pc::kMcrRts | pc::kMcrOut2;
constexpr uint8_t kMcrRtsOff = pc::kMcrDtr | pc::kMcrOut2;

// The upper of the two FIFO bits of the identification register: set only where the FIFO works
// (the first 16550 sets the lower one alone).
constexpr uint8_t kIirFifoWorks = 0x80;

inline uint8_t uart_read(uint16_t reg) {
  return pc::inb(static_cast<uint16_t>(com_port.uart_base + reg));
}
inline void uart_write(uint16_t reg, uint8_t value) {
  pc::outb(static_cast<uint16_t>(com_port.uart_base + reg), value);
}
// The line is on the slave controller (lines 8-15, vectors 70h-77h).
inline bool com_on_slave() {
  return com_port.vector >= pc::kFirstSlaveVector;
}
