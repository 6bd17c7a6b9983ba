// A FOSSIL serial driver on int 14h, for ports 0-9 (DX), each with its own line. It answers the
// calls the door makes of it:
//
//   1C00h, 0400h  activate the port: AX = 1954h (the driver's signature)
//   1D00h, 0500h  deactivate it
//   01h  send AL, waiting (idling) for room while the carrier is there (a byte for a dead line
//        is dropped); AX the port status as 03h gives it
//   02h  receive a byte into AL, waiting for one
//   03h  status: AH line status (bit 0 data ready, bit 5 room to send, bit 6 output empty),
//        AL modem status (bit 4 CTS, bit 5 DSR, bit 7 DCD) with bit 3 always set
//   06h  DTR: AL 1 raise, 0 lower
//   08h  wait (idling) until all output has left; a dead line drops what is left
//   0Ch  look ahead: AX the next byte without taking it, FFFFh when none waits
//
// A port's line is opened at its first activation, with DTR and RTS on; deactivation lets queued
// output leave and leaves the line as it is. A line that failed to open shows no carrier and
// sends nowhere. Each port has an output and a receive buffer of kDriverBuffer bytes. Calls for
// a port without a line go on to the int 14h handler found at installation (none: the registers
// stay as they were); other functions leave them as they were.
// Polling a status call (03h, 0Ch) that keeps giving the same answer idles the PC.
#pragma once

#include "pc/driver_port.h"
#include "pc/serial_line.h"

namespace pc {

// Installs the driver (a serial card, driver_card.h) at int 14h, after power-on, with the lines of ports 0-9 (null for a port
// that is not there).
void fossil_install(SerialLine* const lines[kDriverPorts]);
// What the carrier checks of port 0-9 will find while the PC sleeps (see uart_carrier_outlook).
CarrierOutlook fossil_carrier_outlook(int port);

}  // namespace pc
