// A FOSSIL serial driver on int 14h, for ports 0-9 (DX), each with its own line. It answers the
// calls the door makes of it:
//
//   1C00h, 0400h  activate the port: AX = 1954h (the driver's signature)
//   1D00h, 0500h  deactivate it
//   01h  send AL, waiting (idling) for room; AX the port status
//   02h  receive a byte into AL, waiting for one
//   03h  status: AH line status (bit 0 data ready, bit 5 room to send, bit 6 output empty),
//        AL modem status (bit 4 CTS, bit 5 DSR, bit 7 DCD) with bit 3 always set
//   06h  DTR: AL 1 raise, 0 lower
//   08h  wait until all output has left
//   0Ch  look ahead: AX the next byte without taking it, FFFFh when none waits
//
// A port's line is opened at its first activation. Calls for a port without a line, and other
// functions, leave the registers as they were.
#pragma once

#include "pc/serial_line.h"

namespace pc {

// Installs the driver at int 14h with the lines of ports 0-9 (null for a port that is not there).
void fossil_install(SerialLine* const lines[kDriverPorts]);
void fossil_poll();
void fossil_reset();

}  // namespace pc
