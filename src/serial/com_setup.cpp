#include "serial/com_setup.h"

#include <cstring>

#include "pc/cpu.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "serial/com_driver.h"
#include "serial/com_isr.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_registers.h"
#include "serial/tick.h"
#include "serial/upcalls.h"
#include "state/door_state.h"

ComPort com_port;

namespace {

struct StandardPort {
  uint16_t uart_base;
  uint16_t irq;
};

// COM1-COM4.
constexpr StandardPort kStandardPorts[4] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};

// The PORT text is worked on in a scratch of 15 characters and a NUL.
constexpr int kScratch = 16;
constexpr int kColonsLookedAt = 12;
constexpr int kAddressStart = 5;  // just after "PORT:"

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

int16_t refuse(int16_t code) {
  // Whatever is reported next stays on the local screen.
  door_state.local_mode = 1;
  if (code == DOOR_OPEN_NO_DRIVER) com_port.mode = PortMode::none;
  return code;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'F');
}

// The vector, end-of-interrupt command and mask bit of an interrupt line 0-15.
void set_line(uint16_t line) {
  const uint8_t within = static_cast<uint8_t>(line & 7);
  com_port.irq = line;
  com_port.vector = static_cast<uint8_t>(line < 8 ? 0x08 + line : kFirstSlaveVector + within);
  com_port.eoi_command = static_cast<uint8_t>(kPicSpecificEoi + within);
  com_port.pic_mask_bit = static_cast<uint8_t>(1u << within);
}

// PORT:F:n (driver port n - 1) and PORT:D:n (driver port n). The port is one digit, and 1-9 for
// the FOSSIL, whose ports count from 0.
int16_t take_driver(char kind, char digit) {
  const bool fossil = kind == 'F';
  if (!is_digit(digit) || (fossil && digit == '0')) return refuse(DOOR_OPEN_PORT_SYNTAX);
  door_state.com_number = static_cast<int16_t>(digit - '0' - (fossil ? 1 : 0));
  if (!(fossil ? com_driver_activate_fossil() : com_driver_open_multiport()))
    return refuse(DOOR_OPEN_NO_DRIVER);
  com_port.mode = fossil ? PortMode::fossil : PortMode::multiport;
  com_port.port_open = 1;
  return DOOR_OPEN_OK;
}

// PORT:address:line, the address in hexadecimal (its first 4 characters count), the line in
// decimal (its first 2 characters). An address or line that is not a number is refused: read as
// 0 it would put the UART routine on the timer's vector.
int16_t take_uart(const char* address, const char* line_field) {
  uint16_t base = 0;
  if (!address[0]) return refuse(DOOR_OPEN_PORT_SYNTAX);
  for (int i = 0; i < 4 && address[i]; ++i) {
    const char c = address[i];
    if (!is_hex_digit(c)) return refuse(DOOR_OPEN_PORT_SYNTAX);
    base = static_cast<uint16_t>(base << 4 | (c <= '9' ? c - '0' : c - 'A' + 10));
  }
  if (!is_digit(line_field[0])) return refuse(DOOR_OPEN_PORT_SYNTAX);
  uint16_t line = 0;
  for (int i = 0; i < 2 && is_digit(line_field[i]); ++i)
    line = static_cast<uint16_t>(line * 10 + (line_field[i] - '0'));
  if (line > 15) return refuse(DOOR_OPEN_PORT_SYNTAX);
  com_port.uart_base = base;
  set_line(line);
  com_port.port_given = 1;
  return DOOR_OPEN_OK;
}

void unmask_line() {
  const uint8_t keep = static_cast<uint8_t>(~com_port.pic_mask_bit);
  if (!com_on_slave()) {
    pc::outb(kPicMasterMask, pc::inb(kPicMasterMask) & keep);
    return;
  }
  pc::outb(kPicSlaveMask, pc::inb(kPicSlaveMask) & keep);
  pc::outb(kPicMasterMask, com_port.saved_master_mask & static_cast<uint8_t>(~kPicCascadeBit));
  pc::outb(kPicSlaveCommand, kPicEndOfInterrupt);
}

void install_hooks() {
  com_port.saved_timer_vector = dos_get_vector(0x08);
  dos_set_vector(0x08, tick_isr);
  pc::set_tick_watch(tick_isr, tick_ticks_to_change);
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

}  // namespace

int16_t com_parse_port_setting(const char* first, const char* second) {
  char buffer[kScratch] = "";
  bool found = false;
  for (const char* text : {first, second}) {
    if (!text) continue;
    std::memset(buffer, 0, sizeof buffer);
    for (int i = 0; i < kScratch - 1 && text[i]; ++i) {
      const char c = text[i];
      buffer[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (std::strstr(buffer, "PORT")) {
      found = true;
      break;
    }
  }
  if (!found) return DOOR_OPEN_OK;

  int colons = 0;
  int field_end = -1;  // the colon that ends the address field
  for (int i = 0; i < kColonsLookedAt; ++i) {
    if (buffer[i] != ':') continue;
    buffer[i] = '\0';
    ++colons;
    if (i >= kAddressStart && field_end < 0) field_end = i;
  }
  if (colons != 2) return refuse(DOOR_OPEN_PORT_SYNTAX);

  // The fields are taken by position: the text must begin with PORT and its colon. Without a
  // colon after the address there is no line field.
  const char* address = buffer + kAddressStart;
  const char* line_field = field_end >= 0 ? buffer + field_end + 1 : "";
  if (address[0] == 'F' || address[0] == 'D') return take_driver(address[0], line_field[0]);
  return take_uart(address, line_field);
}

void com_select_port(int16_t com_number) {
  if (!com_port.port_given) {
    if (com_number < 1 || com_number > 4) {
      com_port.port_open = 0;
      return;
    }
    com_port.uart_base = kStandardPorts[com_number - 1].uart_base;
    set_line(kStandardPorts[com_number - 1].irq);
  }
  com_raise_dtr();
  if (com_carrier_present()) {
    com_port.port_open = 1;
    com_port.mode = PortMode::uart;
    return;
  }
  door_state.must_end = 1;
  com_port.carrier_lost = 1;
  com_port.port_open = 0;
  com_lower_dtr();
}

void com_open(int16_t com_number) {
  // Order matters: the vector is in place before the UART's interrupts are on and before the line
  // is unmasked, so the first interrupt finds com_isr; the line is unmasked last and the end of
  // interrupt clears anything latched meanwhile.
  if (!door_state.local_mode && !com_uses_driver()) {
    com_select_port(com_number);
    if (com_port.port_open) {
      com_port.saved_uart_vector = dos_get_vector(com_port.vector);
      dos_set_vector(com_port.vector, com_isr);
      com_port.saved_lcr = uart_read(pc::kUartLcr);
      com_port.saved_mcr = uart_read(pc::kUartMcr);
      com_port.saved_master_mask = pc::inb(kPicMasterMask);
      if (com_on_slave()) com_port.saved_slave_mask = pc::inb(kPicSlaveMask);
      com_reinit_uart();
      unmask_line();
      pc::outb(kPicMasterCommand, kPicEndOfInterrupt);
    }
  }

  com_port.rts_lowered = 0;
  com_port.xoff_held = 0;
  com_port.tx_full_count = 0;
  com_port.ctrl_k_received = 0;
  com_port.carrier_watch = 1;
  install_hooks();
}

void com_reinit_uart() {
  uart_write(pc::kUartIer, 0);
  uart_read(pc::kUartRbr);
  uart_read(pc::kUartMsr);
  uart_read(pc::kUartLsr);
  com_detect_fifo();
  uart_write(pc::kUartIer, kIerIdle);
  com_port.ier_shadow = kIerIdle;
  uart_write(pc::kUartMcr, kMcrRtsOn);
}

void com_detect_fifo() {
  // The value is left in place either way: an 8250 or a 16450 has no such register.
  uart_write(pc::kUartFcr, pc::kFcrEnable | pc::kFcrTrigger14);
  com_port.tx_burst = (uart_read(pc::kUartIir) & kIirFifoWorks) ? 15 : 1;
}

void break_isr(pc::Regs&) {
  door_state.must_end = 1;
}
