#include "pc/driver_port.h"

#include <algorithm>

#include "pc/progress_watch.h"
#include "pc/uart.h"
#include "pc/wait.h"

namespace pc {
namespace {

int tail_of(const DriverBuffer& b) {
  return (b.head + b.count) % kDriverBuffer;
}

void push(DriverBuffer& b, uint8_t byte) {
  b.cells[tail_of(b)] = byte;
  ++b.count;
  serial_moved();
}

uint8_t pop(DriverBuffer& b) {
  uint8_t byte = b.cells[b.head];
  b.head = (b.head + 1) % kDriverBuffer;
  --b.count;
  serial_moved();
  return byte;
}

void clear(DriverBuffer& b) {
  b.head = 0;
  b.count = 0;
}

void send_to_line(DriverPort& p) {
  while (p.out.count > 0) {
    size_t room = p.line->send_room();
    if (room == 0) return;
    // The bytes from head on, up to the end of the cells (the rest follows from cell 0).
    size_t n = std::min(
        {room, static_cast<size_t>(p.out.count), static_cast<size_t>(kDriverBuffer - p.out.head)});
    p.line->send(&p.out.cells[p.out.head], n);
    p.out.head = static_cast<int>((p.out.head + n) % kDriverBuffer);
    p.out.count -= static_cast<int>(n);
    p.stalled = false;
    serial_moved();
  }
}

// Idles while the output cannot move on (done() false); false when it gave up: no carrier, or
// the line took nothing for a stall's time (the port is then stalled).
template <typename Done>
bool wait_for_output(DriverPort& p, Done done) {
  ProgressWatch watch = progress_watch(-p.out.count);
  while (!done()) {
    if (!driver_port_carrier(p) || p.stalled) return false;
    if (progress_stalled(watch, -p.out.count)) {
      p.stalled = true;
      return false;
    }
    idle();  // its safe points hand the line what it takes
  }
  return true;
}

void receive_from_line(DriverPort& p) {
  while (p.in.count < kDriverBuffer) {
    int tail = tail_of(p.in);
    size_t want = static_cast<size_t>(std::min(kDriverBuffer - p.in.count, kDriverBuffer - tail));
    size_t got = p.line->receive(&p.in.cells[tail], want);
    p.in.count += static_cast<int>(got);
    if (got) serial_moved();
    if (got < want) return;
  }
}

}  // namespace

void driver_port_start(DriverPort& p) {
  p.active = true;
  if (p.used) return;
  p.used = true;
  p.opened = p.line->open();
  driver_port_set_dtr(p, true);
}

void driver_port_stop(DriverPort& p) {
  driver_port_drain(p);
  p.active = false;
}

bool driver_port_live(const DriverPort& p) {
  return p.active && p.opened;
}

void driver_port_poll(DriverPort& p) {
  if (!driver_port_live(p)) return;
  send_to_line(p);
  receive_from_line(p);
}

bool driver_port_carrier(DriverPort& p) {
  return driver_port_live(p) && p.line->inputs().dcd;
}

uint8_t driver_port_line_status(const DriverPort& p) {
  uint8_t status = 0;
  if (p.in.count > 0) status |= kLsrDataReady;
  if (p.out.count < kDriverBuffer) status |= kLsrThrEmpty;
  if (p.out.count == 0) status |= kLsrTxIdle;
  return status;
}

uint8_t driver_port_modem_status(DriverPort& p) {
  if (!driver_port_live(p)) return 0;
  ModemInputs in = p.line->inputs();
  return static_cast<uint8_t>((in.cts ? kMsrCts : 0) | (in.dsr ? kMsrDsr : 0) |
                              (in.dcd ? kMsrDcd : 0));
}

bool driver_port_put(DriverPort& p, uint8_t byte) {
  if (!driver_port_live(p)) return true;  // to nowhere
  if (p.out.count == kDriverBuffer) return false;
  push(p.out, byte);
  return true;
}

int driver_port_free(const DriverPort& p) {
  return kDriverBuffer - p.out.count;
}

void driver_port_drain(DriverPort& p) {
  if (!wait_for_output(p, [&] { return p.out.count == 0; })) clear(p.out);
}

bool driver_port_put_waiting(DriverPort& p, uint8_t byte) {
  return wait_for_output(p, [&] { return driver_port_put(p, byte); });
}

int driver_port_peek(const DriverPort& p) {
  return p.in.count > 0 ? p.in.cells[p.in.head] : -1;
}

int driver_port_waiting(const DriverPort& p) {
  return p.in.count;
}

uint8_t driver_port_get(DriverPort& p) {
  while (p.in.count == 0) idle();
  return pop(p.in);
}

void driver_port_set_dtr(DriverPort& p, bool on) {
  if (!driver_port_live(p)) return;
  p.dtr = on;
  p.line->set_outputs(on, true);  // RTS stays on while the port is in use
}

}  // namespace pc
