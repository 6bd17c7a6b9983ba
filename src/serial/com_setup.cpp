#include "serial/com_setup.h"

#include <cstring>

#include "state/door_state.h"
#include "pc/cpu.h"
#include "pc/regs.h"
#include "serial/com_port.h"
#include "serial/tick.h"
#include "serial/upcalls.h"

namespace {

constexpr uint16_t kFossilSignature = 0x1954;

pc::Vector dos_get_vector(uint8_t number) {
  pc::Regs r;
  r.ax = pc::hilo(0x35, number);
  pc::int86(0x21, r);
  return r.vector;
}

void dos_set_vector(uint8_t number, pc::Vector handler) {
  pc::Regs r;
  r.ax = pc::hilo(0x25, number);
  r.vector = handler;
  pc::int86(0x21, r);
}

uint16_t driver_call(uint16_t ax, pc::Regs* out = nullptr) {
  pc::Regs r;
  r.ax = ax;
  r.dx = static_cast<uint16_t>(door_state.com_number);
  pc::int86(0x14, r);
  if (out) *out = r;
  return r.ax;
}

int16_t refuse(int16_t code) {
  // Whatever is reported next stays on the local screen.
  door_state.local_mode = 1;
  if (code == DOOR_OPEN_NO_DRIVER) com_port.mode = PortMode::none;
  return code;
}

int16_t take_fossil(char digit) {
  door_state.com_number = static_cast<int16_t>(digit - '0' - 1);
  if (driver_call(com_port.fossil_activate) != kFossilSignature) {
    com_port.fossil_activate = 0x0400;
    if (driver_call(com_port.fossil_activate) != kFossilSignature)
      return refuse(DOOR_OPEN_NO_DRIVER);
  }
  com_port.mode = PortMode::fossil;
  com_port.port_open = 1;
  return DOOR_OPEN_OK;
}

int16_t take_multiport(char digit) {
  door_state.com_number = static_cast<int16_t>(digit - '0');
  pc::Regs id;
  driver_call(0x06FF, &id);
  char name[5] = "";
  const char* text = static_cast<const char*>(id.es_bx);
  for (int i = 0; text && i < 4 && text[i] && text[i] != ' '; ++i) name[i] = text[i];
  if (!std::strstr(name, "DIGI")) return refuse(DOOR_OPEN_NO_DRIVER);
  driver_call(0x2001);
  driver_call(0x0900);
  com_port.multiport_free_at_open = static_cast<int16_t>(driver_call(0x1200));
  com_port.mode = PortMode::multiport;
  com_port.port_open = 1;
  return DOOR_OPEN_OK;
}

int16_t take_uart(const char* address, const char* line_field) {
  uint16_t base = 0;
  for (int i = 0; i < 4 && address[i]; ++i) {
    char c = address[i];
    base = static_cast<uint16_t>(base << 4 | ((c <= '9' ? c - 0x30 : c - 0x37) & 0xF));
  }
  int line = 0;
  for (int i = 0; i < 2 && line_field[i] >= '0' && line_field[i] <= '9'; ++i)
    line = line * 10 + (line_field[i] - '0');
  if (line > 15) return refuse(DOOR_OPEN_PORT_SYNTAX);
  com_port.uart_base = base;
  com_port.irq = static_cast<uint16_t>(line);
  if (line < 8) {
    com_port.vector = static_cast<uint8_t>(line + 0x08);
    com_port.eoi_command = static_cast<uint8_t>(0x60 + line);
    com_port.pic_mask_bit = static_cast<uint8_t>(1u << line);
  } else {
    com_port.vector = static_cast<uint8_t>(line + 0x68);
    com_port.eoi_command = static_cast<uint8_t>(0x60 + line - 8);
    com_port.pic_mask_bit = static_cast<uint8_t>(1u << (line - 8));
  }
  com_port.port_given = 1;
  return DOOR_OPEN_OK;
}

}  // namespace

int16_t com_parse_port_setting(const char* first, const char* second) {
  char buffer[16] = "";
  bool found = false;
  for (const char* text : {first, second}) {
    if (!text) continue;
    std::memset(buffer, 0, sizeof buffer);
    for (int i = 0; i < 15 && text[i]; ++i) {
      char c = text[i];
      buffer[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    if (std::strstr(buffer, "PORT")) {
      found = true;
      break;
    }
  }
  if (!found) return DOOR_OPEN_OK;

  int colons = 0;
  for (int i = 0; i < 12; ++i) {
    if (buffer[i] == ':') {
      buffer[i] = '\0';
      ++colons;
    }
  }
  if (colons != 2) return refuse(DOOR_OPEN_PORT_SYNTAX);

  // The fields are taken by position: the text must begin with PORT and its colon.
  const char* address = buffer + 5;
  const char* line_field = address + std::strlen(address) + 1;
  if (address[0] == 'F') return take_fossil(line_field[0]);
  if (address[0] == 'D') return take_multiport(line_field[0]);
  return take_uart(address, line_field);
}

void com_open(int16_t com_number) {
  (void)com_number;
  // The line itself (a direct UART) is not driven yet: a remote run leaves its port closed, so
  // that everything meant for the caller is dropped.

  com_port.rts_lowered = 0;
  com_port.xoff_held = 0;
  com_port.tx_full_count = 0;
  com_port.ctrl_k_received = 0;
  com_port.carrier_watch = 1;

  com_port.saved_timer_vector = dos_get_vector(0x08);
  dos_set_vector(0x08, tick_isr);
  com_port.saved_video_vector = dos_get_vector(0x10);
  dos_set_vector(
      0x10, serial_upcalls.video_hook ? serial_upcalls.video_hook : com_port.saved_video_vector);
  com_port.saved_dos_vector = dos_get_vector(0x21);
  dos_set_vector(0x21,
                 serial_upcalls.dos_hook ? serial_upcalls.dos_hook : com_port.saved_dos_vector);
  com_port.saved_break_vector = dos_get_vector(0x23);
  dos_set_vector(0x23, break_isr);
  com_port.hooks_installed = 1;
}

// Only an open port is hung up, and no port is opened yet.
void com_hang_up() {}

void com_close() {
  com_port.port_open = 0;
  if (com_port.hooks_installed) {
    pc::cli();
    dos_set_vector(0x08, com_port.saved_timer_vector);
    pc::sti();
    dos_set_vector(0x10, com_port.saved_video_vector);
    dos_set_vector(0x21, com_port.saved_dos_vector);
    dos_set_vector(0x23, com_port.saved_break_vector);
    com_port.hooks_installed = 0;
  }
  pc::sti();
  if (serial_upcalls.speaker_off) serial_upcalls.speaker_off();
}

void break_isr(pc::Regs&) {
  door_state.must_end = 1;
}
