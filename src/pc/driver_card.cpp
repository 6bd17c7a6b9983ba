#include "pc/driver_card.h"

#include "pc/cpu.h"
#include "pc/int14.h"

namespace pc {

bool DriverCard::poll() {
  if (!installed) return false;
  for (DriverPort& p : ports) driver_port_poll(p);
  return true;
}

bool DriverCard::input_waiting() const {
  if (!installed) return false;
  for (const DriverPort& p : ports)
    if (driver_port_live(p) && p.in.count > 0) return true;
  return false;
}

bool DriverCard::output_waiting() const {
  if (!installed) return false;
  for (const DriverPort& p : ports)
    if (driver_port_live(p) && !p.stalled && p.out.count > 0) return true;
  return false;
}

void DriverCard::reset() {
  installed = false;
  next = iret_handler;
  for (DriverPort& p : ports) p = DriverPort{};
  polls = PollRepeats{};
}

void driver_card_install(DriverCard& card, SerialLine* const lines[kDriverPorts], Vector handler) {
  for (int i = 0; i < kDriverPorts; ++i) {
    card.ports[i] = DriverPort{};
    card.ports[i].line = lines[i];
  }
  if (get_vector(kInt14) != handler) card.next = get_vector(kInt14);
  set_vector(kInt14, handler);
  card.installed = true;
  serial_card_plug(card);
}

DriverPort* driver_card_port(DriverCard& card, Regs& r) {
  if (r.dx < kDriverPorts && card.ports[r.dx].line) return &card.ports[r.dx];
  card.next(r);
  return nullptr;
}

CarrierOutlook driver_card_carrier_outlook(const DriverCard& card, int port) {
  if (!card.installed || port < 0 || port >= kDriverPorts || !card.ports[port].line)
    return CarrierOutlook::changing;
  return line_carrier_outlook(driver_port_live(card.ports[port]) ? card.ports[port].line : nullptr);
}

}  // namespace pc
