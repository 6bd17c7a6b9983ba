// One port of a serial driver on int 14h (the FOSSIL or the multiport driver): its line, an output
// buffer that drains into the line as the line takes bytes, and a receive buffer that takes what
// the line has. Both drivers answer their calls from these operations.
//
// A port is live from its first use (activation or identification) as long as its line opened
// and the driver has not let it go. A port that is not live shows no carrier, receives nothing
// and takes every byte given to it to nowhere.
#pragma once
#include <cstdint>

#include "pc/serial_line.h"

namespace pc {

constexpr int kDriverBuffer = 1024;  // bytes of each port's output and of its receive buffer

struct DriverBuffer {
  uint8_t cells[kDriverBuffer] = {};
  int head = 0;  // the oldest byte
  int count = 0;
};

struct DriverPort {
  SerialLine* line = nullptr;  // null: no such port
  bool used = false;           // the line was opened (or tried) at the port's first use
  bool opened = false;         // ... and it opened
  bool active = false;         // the driver serves the port
  bool dtr = false;            // DTR as the driver drives it
  bool stalled = false;        // the line has taken nothing for a long while (see below)
  DriverBuffer out, in;
};

// A driver's wait for room, or for its output to leave, is bounded by the line's progress
// (progress_watch.h): one that sees the line take nothing for a stall's time gives up, and the
// port counts as stalled: later waits give up at once, until the line takes bytes again.

// The port's first use opens its line, with DTR and RTS on; a later one only makes it active.
void driver_port_start(DriverPort& p);
// The driver lets the port go: queued output leaves first; the line stays as it is.
void driver_port_stop(DriverPort& p);
bool driver_port_live(const DriverPort& p);

// At safe points: output to the line as far as it takes it, then what the line has received.
void driver_port_poll(DriverPort& p);

bool driver_port_carrier(DriverPort& p);
// Puts the byte in the output buffer, waiting (idling) for room; false when it was dropped: no
// carrier, or the line stalled.
bool driver_port_put_waiting(DriverPort& p, uint8_t byte);
// AH of a status call (int14.h): data ready, room in the output buffer, output empty.
uint8_t driver_port_line_status(const DriverPort& p);
// Modem status as the UART's register shows it: CTS, DSR, DCD.
uint8_t driver_port_modem_status(DriverPort& p);

// Queues a byte to send; false when the output buffer is full.
bool driver_port_put(DriverPort& p, uint8_t byte);
int driver_port_free(const DriverPort& p);
// Waits, idling, until the output has left; a dead line (no carrier) drops what is left.
void driver_port_drain(DriverPort& p);

// The next received byte without taking it; -1 when none waits.
int driver_port_peek(const DriverPort& p);
int driver_port_waiting(const DriverPort& p);
// Takes the next received byte, waiting (idling) for one.
uint8_t driver_port_get(DriverPort& p);

void driver_port_set_dtr(DriverPort& p, bool on);

}  // namespace pc
