// The receive and transmit rings between com_isr and the main program. Each count is changed by
// the main program only with interrupts disabled.
#pragma once
#include <cstdint>

struct RxQueue {
  uint8_t cells[128] = {};
  uint16_t write_index = 0;
  uint16_t read_index = 0;
  uint16_t count = 0;  // never above 96
};

struct TxQueue {
  uint8_t cells[2048] = {};
  uint16_t write_index = 0;
  uint16_t read_index = 0;
  uint16_t count = 0;  // at most 2047
};

extern RxQueue rx_queue;
extern TxQueue tx_queue;

constexpr uint16_t kRxMask = 127;
constexpr uint16_t kTxMask = 2047;
constexpr uint16_t kRxRtsOff = 96;  // RTS goes off when the ring holds this many
constexpr uint16_t kRxRtsOn = 64;   // and on again when reading brings it down to this
