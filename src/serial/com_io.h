// Sending to and receiving from the caller. While the port is not open, or the run is local,
// nothing is sent and nothing is ever ready.
#pragma once
#include <cstdint>

void com_send_byte(uint8_t byte);
void com_send_string(const char* text);
uint16_t com_byte_ready();
uint8_t com_get_byte();
// Straight to the line past the transmit queue (the alarm's bell), after the transmitter emptied.
void com_wait_transmitter_empty();
void com_send_raw(uint8_t byte);
