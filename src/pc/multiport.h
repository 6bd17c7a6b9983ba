// A multiport board's DOS driver on int 14h, for ports 0-9 (DX), each with its own line. It
// answers the calls the door makes of it:
//
//   06FFh  identify: ES:BX points to the driver's name, which begins "DIGI"
//   2001h, 09h  set-up calls; answered, nothing the door uses
//   01h  send AL: AH bit 7 set when the byte was not taken (no room, a time-out)
//   02h  receive a byte into AL, waiting for one
//   03h  status: AH line status (bit 0 data ready, bit 5 room to send), AL modem status (bit 4
//        CTS, bit 5 DSR, bit 7 DCD, bit 0 DTR as the driver drives it)
//   0500h  modem status alone in AL, as 03h gives it
//   0Ah  AX the number of bytes waiting to be read
//   0Bh  lower DTR;  13h  raise DTR
//   12h  AX the free space of the output buffer: largest when nothing waits to be sent
//
// A port's line is opened at its first identification call.
#pragma once

#include "pc/serial_line.h"

namespace pc {

constexpr int kMultiportBuffer = 1024;  // the output buffer of each port

void multiport_install(SerialLine* const lines[kDriverPorts]);
void multiport_poll();
void multiport_reset();

}  // namespace pc
