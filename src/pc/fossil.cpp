#include "pc/fossil.h"

#include "pc/driver_card.h"
#include "pc/int14.h"
#include "pc/wait.h"

namespace pc {
namespace {

DriverCard fossil;

uint16_t port_status(DriverPort& p) {
  return hilo(driver_port_line_status(p), driver_port_modem_status(p) | kFossilModemAlwaysSet);
}

// The answer of a call a program polls.
uint16_t polled(DriverPort& p, uint8_t function) {
  if (function == kInt14Status) return port_status(p);
  const int next = driver_port_peek(p);
  return next < 0 ? kFossilNothingWaiting : static_cast<uint16_t>(next);
}

void fossil_int(Regs& r) {
  DriverPort* port = driver_card_port(fossil, r);
  if (!port) return;
  DriverPort& p = *port;
  uint32_t call = uint32_t{r.ax} << 16 | r.dx;  // function and port
  switch (ah(r)) {
    case kInt14Status:
    case kFossilPeek: {
      const uint8_t function = ah(r);
      const auto seen = [&] { return PollSeen{call, polled(p, function)}; };
      r.ax = polled(p, function);
      // A wait answers what it found.
      if (poll_answered(fossil.polls, kCallPoll, seen)) r.ax = polled(p, function);
      return;
    }
    default:
      break;
  }
  poll_other_call(fossil.polls, kCallPoll);
  switch (ah(r)) {
    case kFossilActivate:
    case kFossilActivateOld:
      driver_port_start(p);
      r.ax = kFossilSignature;
      break;
    case kFossilDeactivate:
    case kFossilDeactivateOld:
      driver_port_stop(p);
      break;
    case kInt14Send:
      // Waits for room; a byte nobody will take (no carrier, a stalled line) is dropped.
      driver_port_put_waiting(p, al(r));
      r.ax = port_status(p);
      break;
    case kInt14Receive:
      r.ax = driver_port_get(p);
      break;
    case kFossilDtr:
      if (al(r) <= 1) driver_port_set_dtr(p, al(r) == 1);
      break;
    case kFossilDrain:
      driver_port_drain(p);
      break;
    default:
      break;
  }
}

}  // namespace

void fossil_install(SerialLine* const lines[kDriverPorts]) {
  driver_card_install(fossil, lines, fossil_int);
}

CarrierOutlook fossil_carrier_outlook(int port) {
  return driver_card_carrier_outlook(fossil, port);
}

}  // namespace pc
