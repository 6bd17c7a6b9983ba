// The PC's UARTs: 8250, 16450 and 16550A, each at a base address of eight ports and on an
// interrupt line, with a serial line behind it. Its registers and their bits are named here once.
//
// Every register access and every event of the line ends in one recomputation of the interrupt
// request: the pending cause by priority (line status, received data or FIFO time-out,
// transmitter empty, modem status) from the enable register and the state, raised on the line
// only while OUT2 of the modem control register is set. The transmitter sends as fast as its line
// takes bytes; while the line takes none, the holding register stays full. The line status
// shows an overrun (a byte came while the receiver stayed full) and a break the line reports.
#pragma once
#include <cstdint>

#include "pc/serial_line.h"

namespace pc {

enum class UartChip : uint8_t { i8250, i16450, i16550a };

// Register offsets from the base address.
constexpr uint16_t kUartRbr = 0;  // receive buffer (read)
constexpr uint16_t kUartThr = 0;  // transmit holding (write)
constexpr uint16_t kUartIer = 1;  // interrupt enable
constexpr uint16_t kUartIir = 2;  // interrupt identification (read)
constexpr uint16_t kUartFcr = 2;  // FIFO control (write; 16550A only)
constexpr uint16_t kUartLcr = 3;  // line control
constexpr uint16_t kUartMcr = 4;  // modem control
constexpr uint16_t kUartLsr = 5;  // line status
constexpr uint16_t kUartMsr = 6;  // modem status
constexpr uint16_t kUartScr = 7;  // scratch

// Interrupt enable.
constexpr uint8_t kIerReceivedData = 0x01;
constexpr uint8_t kIerTxEmpty = 0x02;
constexpr uint8_t kIerLineStatus = 0x04;
constexpr uint8_t kIerModemStatus = 0x08;

// Interrupt identification: bit 0 clear while a cause is pending, the cause in bits 1-3.
constexpr uint8_t kIirNonePending = 0x01;
constexpr uint8_t kIirCauseMask = 0x06;
constexpr uint8_t kIirModemStatus = 0x00;
constexpr uint8_t kIirTxEmpty = 0x02;
constexpr uint8_t kIirReceivedData = 0x04;
constexpr uint8_t kIirLineStatus = 0x06;
constexpr uint8_t kIirFifoTimeout = 0x08;  // with kIirReceivedData
constexpr uint8_t kIirFifosOn = 0xC0;      // a 16550A with its FIFOs enabled

// FIFO control.
constexpr uint8_t kFcrEnable = 0x01;
constexpr uint8_t kFcrClearRx = 0x02;
constexpr uint8_t kFcrClearTx = 0x04;
constexpr uint8_t kFcrTrigger14 = 0xC0;

// Line control.
constexpr uint8_t kLcrDlab = 0x80;  // divisor latch access

// Modem control.
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrRts = 0x02;
constexpr uint8_t kMcrOut1 = 0x04;
constexpr uint8_t kMcrOut2 = 0x08;  // gates the interrupt onto the bus
constexpr uint8_t kMcrLoop = 0x10;

// Line status.
constexpr uint8_t kLsrDataReady = 0x01;
constexpr uint8_t kLsrOverrun = 0x02;
constexpr uint8_t kLsrParity = 0x04;
constexpr uint8_t kLsrFraming = 0x08;
constexpr uint8_t kLsrBreak = 0x10;
constexpr uint8_t kLsrErrors = 0x1E;
constexpr uint8_t kLsrThrEmpty = 0x20;
constexpr uint8_t kLsrTxIdle = 0x40;  // holding and shift registers both empty
constexpr uint8_t kLsrFifoError = 0x80;

// Modem status.
constexpr uint8_t kMsrDeltaCts = 0x01;
constexpr uint8_t kMsrDeltaDsr = 0x02;
constexpr uint8_t kMsrRingEnded = 0x04;  // trailing edge of the ring indicator
constexpr uint8_t kMsrDeltaDcd = 0x08;
constexpr uint8_t kMsrCts = 0x10;
constexpr uint8_t kMsrDsr = 0x20;
constexpr uint8_t kMsrRing = 0x40;
constexpr uint8_t kMsrDcd = 0x80;

constexpr int kMaxUarts = 8;

// Puts a UART at base..base+7 on interrupt line 0-15 with this line behind it (null: nothing is
// attached; every modem input reads off and what is sent is lost). The line is opened when the
// UART is first accessed. The UARTs are one serial card of the PC (serial_card.h).
void uart_install(uint16_t base, int irq, UartChip chip, SerialLine* line);
// Puts another line (null: none) behind every UART that has `from` behind it and has not been
// used yet, as a wire named late (by a drop file) is plugged in before the door opens its port.
void uart_rewire(SerialLine* from, SerialLine* to);
// What the carrier checks of the UART at base will find while the PC sleeps, without a read of
// its modem status register (whose change bits would be lost): for the timer's owner.
CarrierOutlook uart_carrier_outlook(uint16_t base);
void uart_reset_all();

}  // namespace pc
