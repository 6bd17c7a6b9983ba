// The fossil and multiport modes: every serial operation becomes a call of the serial driver on
// int 14h (a FOSSIL driver or a multiport board's driver), which keeps its own queues and flow
// control. One helper makes the call; the rest is the driver's form of each serial operation.
#pragma once
#include <cstdint>

#include "pc/regs.h"

// The run reaches its line through a driver (fossil or multiport mode).
bool com_uses_driver();

// One int 14h call with this AX and DX = the driver port; the registers as the driver left them.
pc::Regs com_driver_call(uint16_t ax);

// Probes of the PORT setting's F and D forms; true when the driver answered.
bool com_driver_activate_fossil();
bool com_driver_open_multiport();

void com_driver_send_byte(uint8_t byte);
void com_driver_send_string(const char* text);
void com_driver_send_raw(uint8_t byte);
uint16_t com_driver_byte_ready();
uint8_t com_driver_get_byte();
// The modem status as the driver reports it (bit 4 CTS, bit 5 DSR, bit 7 DCD).
uint8_t com_driver_modem_status();
// Bit 7 of the status the tick's carrier watch asks for.
bool com_driver_carrier();
void com_driver_raise_dtr();
void com_driver_lower_dtr();
// Lets queued output leave and releases the port; output that stops moving for ten seconds is
// given up on.
void com_driver_close();
