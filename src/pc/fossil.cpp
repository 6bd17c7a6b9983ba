#include "pc/fossil.h"

#include "pc/cpu.h"
#include "pc/driver_port.h"
#include "pc/machine.h"
#include "pc/status_repeats.h"

namespace pc {
namespace {

constexpr uint16_t kSignature = 0x1954;
constexpr uint8_t kModemStatusAlwaysSet = 0x08;

struct Fossil {
  bool installed = false;
  Vector next = iret_handler;  // int 14h as found at installation: ports without a line go there
  DriverPort ports[kDriverPorts];
  StatusRepeats repeats;
};

Fossil fossil;

uint16_t port_status(DriverPort& p) {
  return hilo(driver_port_line_status(p), driver_port_modem_status(p) | kModemStatusAlwaysSet);
}

void fossil_int(Regs& r) {
  if (r.dx >= kDriverPorts || !fossil.ports[r.dx].line) {
    fossil.next(r);
    return;
  }
  DriverPort& p = fossil.ports[r.dx];
  uint32_t call = uint32_t{r.ax} << 16 | r.dx;  // function and port
  switch (ah(r)) {
    case 0x03:
      r.ax = port_status(p);
      status_answered(fossil.repeats, call, r.ax);
      return;
    case 0x0C: {
      int next = driver_port_peek(p);
      r.ax = next < 0 ? 0xFFFF : static_cast<uint16_t>(next);
      status_answered(fossil.repeats, call, r.ax);
      return;
    }
    default:
      break;
  }
  status_other_call(fossil.repeats);
  switch (ah(r)) {
    case 0x1C:
    case 0x04:
      driver_port_start(p);
      r.ax = kSignature;
      break;
    case 0x1D:
    case 0x05:
      driver_port_stop(p);
      break;
    case 0x01:
      // Waits for room; a byte nobody will take (no carrier, a stalled line) is dropped.
      driver_port_put_waiting(p, al(r));
      r.ax = port_status(p);
      break;
    case 0x02:
      r.ax = driver_port_get(p);
      break;
    case 0x06:
      if (al(r) <= 1) driver_port_set_dtr(p, al(r) == 1);
      break;
    case 0x08:
      driver_port_drain(p);
      break;
    default:
      break;
  }
}

}  // namespace

void fossil_install(SerialLine* const lines[kDriverPorts]) {
  driver_ports_install(fossil.ports, lines);
  if (get_vector(0x14) != fossil_int) fossil.next = get_vector(0x14);
  set_vector(0x14, fossil_int);
  fossil.installed = true;
}

void fossil_poll() {
  if (!fossil.installed) return;
  driver_ports_poll(fossil.ports);
}

bool fossil_input_waiting() {
  return fossil.installed && driver_ports_input_waiting(fossil.ports);
}

CarrierOutlook fossil_carrier_outlook(int port) {
  // A port it does not serve is answered by whatever handler was there before.
  if (!fossil.installed || port < 0 || port >= kDriverPorts || !fossil.ports[port].line)
    return CarrierOutlook::changing;
  return driver_port_carrier_outlook(fossil.ports[port]);
}

void fossil_reset() {
  fossil = Fossil{};
}

}  // namespace pc
