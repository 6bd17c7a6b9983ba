#include "serial/com_driver.h"

#include <cstring>

#include "pc/cpu.h"
#include "pc/machine.h"
#include "serial/com_port.h"
#include "serial/tick.h"
#include "state/door_state.h"

namespace {

constexpr uint16_t kFossilSignature = 0x1954;
constexpr uint16_t kFossilActivate = 0x1C00;
constexpr uint16_t kFossilActivateOld = 0x0400;  // drivers that do not know 1C00h

// Multiport line status bits in AH.
constexpr uint8_t kTimedOut = 0x80;    // after 01h: the byte was not taken
constexpr uint8_t kRoomToSend = 0x20;  // after 03h

constexpr uint8_t kCarrier = 0x80;  // DCD in the modem status byte (AL)

// A close gives up on output that has not moved for this long: the BBS gets its line back.
constexpr int64_t kCloseStallUs = 10'000'000;

uint16_t with_byte(uint8_t function, uint8_t byte) {
  return pc::hilo(function, byte);
}

bool multiport() {
  return com_port.mode == PortMode::multiport;
}

// Multiport: the driver's own DTR state, in bit 0 of the status it reports.
void read_back_dtr() {
  com_port.dtr_on = pc::al(com_driver_call(0x0300)) & 0x01;
}

}  // namespace

bool com_uses_driver() {
  return com_port.mode == PortMode::fossil || com_port.mode == PortMode::multiport;
}

pc::Regs com_driver_call(uint16_t ax) {
  pc::Regs r;
  r.ax = ax;
  r.dx = static_cast<uint16_t>(door_state.com_number);
  pc::int86(0x14, r);
  return r;
}

bool com_driver_activate_fossil() {
  com_port.fossil_activate = kFossilActivate;
  if (com_driver_call(kFossilActivate).ax == kFossilSignature) return true;
  com_port.fossil_activate = kFossilActivateOld;
  return com_driver_call(kFossilActivateOld).ax == kFossilSignature;
}

bool com_driver_open_multiport() {
  const char* text = static_cast<const char*>(com_driver_call(0x06FF).es_bx);
  char name[5] = "";
  for (int i = 0; text && i < 4 && text[i] && text[i] != ' '; ++i) name[i] = text[i];
  if (!std::strstr(name, "DIGI")) return false;
  com_driver_call(0x2001);
  com_driver_call(0x0900);
  com_port.multiport_free_at_open = static_cast<int16_t>(com_driver_call(0x1200).ax);
  return true;
}

void com_driver_send_byte(uint8_t byte) {
  // A multiport byte that finds no room is lost: sending one byte never waits.
  if (multiport() && !(pc::ah(com_driver_call(0x0300)) & kRoomToSend)) return;
  com_driver_call(with_byte(0x01, byte));
}

void com_driver_send_string(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (!multiport()) {
      com_driver_call(with_byte(0x01, static_cast<uint8_t>(*p)));  // waits for room itself
      continue;
    }
    // The multiport driver times out instead: the same byte again, until the run must end.
    while (pc::ah(com_driver_call(with_byte(0x01, static_cast<uint8_t>(*p)))) & kTimedOut)
      if (door_state.must_end) return;
  }
}

void com_driver_send_raw(uint8_t byte) {
  com_driver_call(with_byte(0x01, byte));
}

uint16_t com_driver_byte_ready() {
  if (multiport()) return com_driver_call(0x0A00).ax;
  // The look-ahead gives the next byte, or FFFFh for none: a waiting NUL still counts.
  return static_cast<uint16_t>(com_driver_call(0x0C00).ax + 1);
}

uint8_t com_driver_get_byte() {
  uint8_t byte = pc::al(com_driver_call(0x0200));
  tick_reset_idle();
  return byte;
}

uint8_t com_driver_modem_status() {
  return pc::al(com_driver_call(0x0300));
}

bool com_driver_carrier() {
  return pc::al(com_driver_call(multiport() ? 0x0500 : 0x0300)) & kCarrier;
}

void com_driver_raise_dtr() {
  if (!multiport()) {
    com_driver_call(0x0601);
    com_port.dtr_on = 1;
    return;
  }
  com_driver_call(0x1300);
  read_back_dtr();
}

void com_driver_lower_dtr() {
  if (!multiport()) {
    com_driver_call(0x0600);
    com_port.dtr_on = 0;
    return;
  }
  com_driver_call(0x0B00);
  read_back_dtr();
}

void com_driver_close() {
  if (!multiport()) {
    com_driver_call(0x0800);  // all output out
    com_driver_call(static_cast<uint16_t>(com_port.fossil_activate + 0x0100));
    return;
  }
  // The free space is largest when nothing waits to be sent.
  int16_t most_free = INT16_MIN;
  int64_t give_up = 0;
  for (;;) {
    const auto free_now = static_cast<int16_t>(com_driver_call(0x1200).ax);
    if (free_now >= com_port.multiport_free_at_open || door_state.must_end) return;
    if (free_now > most_free) {
      most_free = free_now;
      give_up = pc::now_us() + kCloseStallUs;
    } else if (pc::now_us() >= give_up) {
      return;
    }
    pc::idle_by(give_up);
  }
}
