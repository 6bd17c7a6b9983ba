// A serial driver on int 14h (the FOSSIL or the multiport driver) as a card of the PC: its ports
// 0-9, each on a line of its own (driver_port.h), the int 14h handler it found at installation,
// which calls for a port without a line go on to, and the count of a program's polls of it.
#pragma once

#include "pc/cpu.h"
#include "pc/driver_port.h"
#include "pc/regs.h"
#include "pc/serial_card.h"
#include "pc/serial_line.h"
#include "pc/wait.h"

namespace pc {

class DriverCard : public SerialCard {
 public:
  bool installed = false;
  Vector next = iret_handler;
  DriverPort ports[kDriverPorts];
  PollRepeats polls;

  // Each port's output to its line as far as it takes it, and what it received. True while the
  // driver is installed: its ports are looked at every time.
  bool poll() override;
  bool input_waiting() const override;
  bool output_waiting() const override;
  void reset() override;
};

// Installs the driver's handler at int 14h, after power-on, with the lines of ports 0-9 (null
// for a port that is not there).
void driver_card_install(DriverCard& card, SerialLine* const lines[kDriverPorts], Vector handler);
// The port a call names in DX; null when the card has no line there, and the call has then been
// passed on to the handler found at installation.
DriverPort* driver_card_port(DriverCard& card, Regs& r);
// What the carrier checks of port 0-9 will find while the PC sleeps (see uart_carrier_outlook);
// a port the card does not serve is answered by the handler before, so it may change any time.
CarrierOutlook driver_card_carrier_outlook(const DriverCard& card, int port);

}  // namespace pc
