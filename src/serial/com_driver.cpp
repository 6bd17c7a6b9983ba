#include "serial/com_driver.h"

#include <cstring>

#include "pc/cpu.h"
#include "pc/int14.h"
#include "pc/progress_watch.h"
#include "pc/uart.h"
#include "pc/wait.h"
#include "serial/com_port.h"
#include "serial/tick.h"
#include "state/door_state.h"

namespace {

// AX of a call: the function in AH, its argument in AL.
uint16_t ax_for(uint8_t function, uint8_t argument = 0) {
  return pc::hilo(function, argument);
}

bool multiport() {
  return com_port.mode == PortMode::multiport;
}

// Multiport: the driver's own DTR state, in bit 0 of the status it reports.
void read_back_dtr() {
  com_port.dtr_on = pc::al(com_driver_call(ax_for(pc::kInt14Status))) & pc::kMultiportModemDtr;
}

}  // namespace

bool com_uses_driver() {
  return com_port.mode == PortMode::fossil || com_port.mode == PortMode::multiport;
}

pc::Regs com_driver_call(uint16_t ax) {
  pc::Regs r;
  r.ax = ax;
  r.dx = static_cast<uint16_t>(door_state.com_number);
  pc::int86(pc::kInt14, r);
  return r;
}

bool com_driver_activate_fossil() {
  com_port.fossil_activate = ax_for(pc::kFossilActivate);
  if (com_driver_call(com_port.fossil_activate).ax == pc::kFossilSignature) return true;
  com_port.fossil_activate = ax_for(pc::kFossilActivateOld);
  return com_driver_call(com_port.fossil_activate).ax == pc::kFossilSignature;
}

bool com_driver_open_multiport() {
  const char* text = static_cast<const char*>(com_driver_call(pc::kMultiportIdentify).es_bx);
  char name[5] = "";
  for (int i = 0; text && i < 4 && text[i] && text[i] != ' '; ++i) name[i] = text[i];
  if (!std::strstr(name, pc::kMultiportName)) return false;
  com_driver_call(ax_for(pc::kMultiportSetUp, 0x01));
  com_driver_call(ax_for(pc::kMultiportSetUpToo));
  com_port.multiport_free_at_open =
      static_cast<int16_t>(com_driver_call(ax_for(pc::kMultiportFree)).ax);
  return true;
}

void com_driver_send_byte(uint8_t byte) {
  // A multiport byte that finds no room is lost: sending one byte never waits.
  if (multiport() && !(pc::ah(com_driver_call(ax_for(pc::kInt14Status))) & pc::kLsrThrEmpty))
    return;
  com_driver_call(ax_for(pc::kInt14Send, byte));
}

void com_driver_send_string(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (!multiport()) {
      com_driver_call(ax_for(pc::kInt14Send, static_cast<uint8_t>(*p)));  // waits for room itself
      continue;
    }
    // The multiport driver times out instead: the same byte again, until the run must end.
    while (pc::ah(com_driver_call(ax_for(pc::kInt14Send, static_cast<uint8_t>(*p)))) &
           pc::kInt14TimedOut)
      if (door_state.must_end) return;
  }
}

void com_driver_send_raw(uint8_t byte) {
  com_driver_call(ax_for(pc::kInt14Send, byte));
}

uint16_t com_driver_byte_ready() {
  if (multiport()) return com_driver_call(ax_for(pc::kMultiportWaiting)).ax;
  // The look-ahead gives the next byte, or FFFFh for none: a waiting NUL still counts.
  return static_cast<uint16_t>(com_driver_call(ax_for(pc::kFossilPeek)).ax + 1);
}

uint8_t com_driver_get_byte() {
  uint8_t byte = pc::al(com_driver_call(ax_for(pc::kInt14Receive)));
  tick_reset_idle();
  return byte;
}

uint8_t com_driver_modem_status() {
  return pc::al(com_driver_call(ax_for(pc::kInt14Status)));
}

bool com_driver_carrier() {
  return pc::al(
             com_driver_call(multiport() ? pc::kMultiportModemStatus : ax_for(pc::kInt14Status))) &
         pc::kMsrDcd;
}

void com_driver_raise_dtr() {
  if (!multiport()) {
    com_driver_call(ax_for(pc::kFossilDtr, 1));
    com_port.dtr_on = 1;
    return;
  }
  com_driver_call(ax_for(pc::kMultiportRaiseDtr));
  read_back_dtr();
}

void com_driver_lower_dtr() {
  if (!multiport()) {
    com_driver_call(ax_for(pc::kFossilDtr, 0));
    com_port.dtr_on = 0;
    return;
  }
  com_driver_call(ax_for(pc::kMultiportLowerDtr));
  read_back_dtr();
}

void com_driver_close() {
  if (!multiport()) {
    com_driver_call(ax_for(pc::kFossilDrain));
    // Each activation has its deactivation one function higher.
    com_driver_call(static_cast<uint16_t>(com_port.fossil_activate + ax_for(1)));
    return;
  }
  // The free space is largest when nothing waits to be sent. Output that stops moving is given
  // up on: the BBS gets its line back.
  pc::ProgressWatch watch = pc::progress_watch(INT16_MIN);
  for (;;) {
    const auto free_now = static_cast<int16_t>(com_driver_call(ax_for(pc::kMultiportFree)).ax);
    if (free_now >= com_port.multiport_free_at_open || door_state.must_end) return;
    if (pc::progress_stalled(watch, free_now)) return;
    pc::idle();
  }
}
