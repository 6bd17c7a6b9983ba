// A multiport board's DOS driver on int 14h, for ports 0-9 (DX), each with its own line. It
// answers the calls the door makes of it:
//
//   06FFh  identify: ES:BX points to the driver's name, which begins "DIGI"
//   2001h, 09h  set-up calls; answered, nothing the door uses
//   01h  send AL: AH the line status as 03h gives it, with bit 7 set when the byte was not taken
//        (no room until the next tick: a time-out)
//   02h  receive a byte into AL, waiting for one
//   03h  status: AH line status (bit 0 data ready, bit 5 room to send), AL modem status (bit 4
//        CTS, bit 5 DSR, bit 7 DCD, bit 0 DTR as the driver drives it)
//   0500h  modem status alone in AL, as 03h gives it
//   0Ah  AX the number of bytes waiting to be read
//   0Bh  lower DTR;  13h  raise DTR
//   12h  AX the free space of the output buffer: largest when nothing waits to be sent
//
// A port's line is opened at its first identification call, with DTR and RTS on. A line that
// failed to open shows no carrier and sends nowhere. Calls for a port without a line go on to the
// int 14h handler found at installation (none: the registers stay as they were).
// Polling a status call (03h, 0500h, 0Ah, 12h) that keeps giving the same answer idles the PC.
#pragma once

#include "pc/driver_port.h"
#include "pc/serial_line.h"

namespace pc {

constexpr int kMultiportBuffer = kDriverBuffer;  // the output buffer of each port

// Installs the driver (a serial card, driver_card.h) at int 14h, after power-on, with the lines of ports 0-9 (null for a port
// that is not there).
void multiport_install(SerialLine* const lines[kDriverPorts]);
// What the carrier checks of port 0-9 will find while the PC sleeps (see uart_carrier_outlook).
CarrierOutlook multiport_carrier_outlook(int port);

}  // namespace pc
