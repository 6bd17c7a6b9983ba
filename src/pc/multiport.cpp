#include "pc/multiport.h"

#include "pc/driver_card.h"
#include "pc/int14.h"
#include "pc/timer.h"
#include "pc/wait.h"

namespace pc {
namespace {

// What the identification call points ES:BX at; a program checks that it begins kMultiportName.
constexpr char kIdentification[] = "DIGI multiport driver";

DriverCard board;

uint8_t modem_status(DriverPort& p) {
  return static_cast<uint8_t>(driver_port_modem_status(p) | (p.dtr ? kMultiportModemDtr : 0));
}

// A byte that finds the output buffer full is given until the next tick (or until the line
// takes something) before the call answers with a time-out, as a real driver's time-out takes
// time; a program that retries then does not spin.
uint8_t send(DriverPort& p, uint8_t byte) {
  if (driver_port_put(p, byte)) return 0;
  idle_by(timer_next_tick_us());
  return driver_port_put(p, byte) ? 0 : kInt14TimedOut;
}

// The calls a program polls: answered in r; false for any other call.
bool answer_status(DriverPort& p, Regs& r) {
  if (r.ax == kMultiportModemStatus) {
    set_al(r, modem_status(p));
    return true;
  }
  switch (ah(r)) {
    case kInt14Status:
      r.ax = hilo(driver_port_line_status(p), modem_status(p));
      return true;
    case kMultiportWaiting:
      r.ax = static_cast<uint16_t>(driver_port_waiting(p));
      return true;
    case kMultiportFree:
      r.ax = static_cast<uint16_t>(driver_port_free(p));
      return true;
    default:
      return false;
  }
}

void multiport_int(Regs& r) {
  DriverPort* port = driver_card_port(board, r);
  if (!port) return;
  DriverPort& p = *port;
  uint32_t call = uint32_t{r.ax} << 16 | r.dx;  // function and port
  const Regs asked = r;
  if (answer_status(p, r)) {
    const auto seen = [&] {
      Regs answer = asked;
      answer_status(p, answer);
      return PollSeen{call, answer.ax};
    };
    // A wait answers what it found.
    if (poll_answered(board.polls, kCallPoll, seen)) answer_status(p, r = asked);
    return;
  }
  poll_other_call(board.polls, kCallPoll);
  if (r.ax == kMultiportIdentify) {
    driver_port_start(p);
    r.es_bx = kIdentification;
    return;
  }
  switch (ah(r)) {
    case kInt14Send: {
      uint8_t timeout = send(p, al(r));
      set_ah(r, driver_port_line_status(p) | timeout);
      break;
    }
    case kInt14Receive:
      r.ax = driver_port_get(p);
      break;
    case kMultiportSetUpToo:
    case kMultiportSetUp:
      r.ax = 0;  // set-up calls: nothing to do
      break;
    case kMultiportLowerDtr:
      driver_port_set_dtr(p, false);
      break;
    case kMultiportRaiseDtr:
      driver_port_set_dtr(p, true);
      break;
    default:
      break;
  }
}

}  // namespace

void multiport_install(SerialLine* const lines[kDriverPorts]) {
  driver_card_install(board, lines, multiport_int);
}

CarrierOutlook multiport_carrier_outlook(int port) {
  return driver_card_carrier_outlook(board, port);
}

}  // namespace pc
