// The caller's bytes both ways, as the layers above use them. A direct UART run queues output for
// com_isr and takes input from the receive ring; a driver run hands each byte to the driver.
// While the port is not open, or the run is local, nothing is sent and nothing is ever ready.
#pragma once
#include <cstdint>

// Never waits: a byte that finds no room is dropped.
void com_send_byte(uint8_t byte);
// Up to the NUL; waits for room when the queue refuses a byte, until the run must end, the
// keyboard times out or the carrier is gone.
void com_send_string(const char* text);
// Non-zero when a byte from the caller waits.
uint16_t com_byte_ready();
// The next byte, 0 when none waits (a received NUL looks the same: ask com_byte_ready first).
uint8_t com_get_byte();
// Room in the transmit queue (0 while the port is not open), and the bytes waiting in it.
uint16_t com_tx_free();
uint16_t com_tx_pending();
// What com_line_status answers: output may go on, CTS is low, or the carrier is lost. Both
// answers that stop output have bit 0 set.
constexpr uint16_t kLineClear = 0;
constexpr uint16_t kLineCtsLow = 1;
constexpr uint16_t kLineCarrierLost = 3;
constexpr uint16_t kLineStopsOutput = 0x01;
// Refreshes the line-state fields of ComPort that the status line shows.
uint16_t com_line_status();
// Turns the transmit interrupt on if it is off.
void com_kick_transmitter();
// Straight to the line past the transmit queue (the alarm's bell), after the transmitter emptied.
void com_wait_transmitter_empty();
void com_send_raw(uint8_t byte);
