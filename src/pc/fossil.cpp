#include "pc/fossil.h"

#include "pc/cpu.h"
#include "pc/driver_port.h"
#include "pc/int14.h"
#include "pc/wait.h"

namespace pc {
namespace {

struct Fossil {
  bool installed = false;
  Vector next = iret_handler;  // int 14h as found at installation: ports without a line go there
  DriverPort ports[kDriverPorts];
  PollRepeats repeats;
};

Fossil fossil;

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
  if (r.dx >= kDriverPorts || !fossil.ports[r.dx].line) {
    fossil.next(r);
    return;
  }
  DriverPort& p = fossil.ports[r.dx];
  uint32_t call = uint32_t{r.ax} << 16 | r.dx;  // function and port
  switch (ah(r)) {
    case kInt14Status:
    case kFossilPeek: {
      const uint8_t function = ah(r);
      const auto seen = [&] { return PollSeen{call, polled(p, function)}; };
      r.ax = polled(p, function);
      // A wait answers what it found.
      if (poll_answered(fossil.repeats, kCallPoll, seen)) r.ax = polled(p, function);
      return;
    }
    default:
      break;
  }
  poll_other_call(fossil.repeats, kCallPoll);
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
  driver_ports_install(fossil.ports, lines);
  if (get_vector(kInt14) != fossil_int) fossil.next = get_vector(kInt14);
  set_vector(kInt14, fossil_int);
  fossil.installed = true;
}

bool fossil_poll() {
  if (!fossil.installed) return false;
  driver_ports_poll(fossil.ports);
  return true;
}

bool fossil_input_waiting() {
  return fossil.installed && driver_ports_input_waiting(fossil.ports);
}

CarrierOutlook fossil_carrier_outlook(int port) {
  if (!fossil.installed) return CarrierOutlook::changing;  // answered by the handler before
  return driver_ports_carrier_outlook(fossil.ports, port);
}

bool fossil_output_waiting() {
  return fossil.installed && driver_ports_output_waiting(fossil.ports);
}

void fossil_reset() {
  fossil = Fossil{};
}

}  // namespace pc
