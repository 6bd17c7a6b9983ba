/*
 * Chooses the serial port from a PORT setting or a COM number and puts the run's interrupt
 * routines in place. com_parse_port_setting goes first: it either opens a driver at once or
 * records a UART's base and line for com_open. com_open then selects and unmasks the UART, unless
 * the run is local or uses a driver, and hooks the timer, video, DOS and Ctrl-Break vectors in
 * either case. Results travel through com_port and door_state, and com_close later puts back the
 * values saved here.
 */
#include "serial/com_setup.h"

#include "pc/cpu.h"
#include "pc/uart.h"
#include "pc/wait.h"
#include "serial/com_driver.h"
#include "serial/com_isr.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_registers.h"
#include "serial/dos_vectors.h"
#include "serial/com_uart_init.h"
#include "serial/tick.h"
#include "serial/upcalls.h"
#include "setting/port_setting.h"
#include "state/door_state.h"

namespace {

struct StandardPort {
  uint16_t uart_base;
  uint16_t irq;
};

// COM1-COM4.
constexpr StandardPort kStandardPorts[4] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};

// Makes the run local, so that com_open later skips the UART, and hands the code back for the
// caller to return.
int16_t refuse(int16_t code) {
  // Whatever is reported next stays on the local screen.
  door_state.local_mode = 1;
  if (code == DOOR_OPEN_NO_DRIVER) com_port.mode = PortMode::none;
  return code;
}

// The vector, end-of-interrupt command and mask bit of an interrupt line 0-15.
void set_line(uint16_t line) {
  const uint8_t within = static_cast<uint8_t>(line & 7);
  com_port.irq = line;
  com_port.vector = static_cast<uint8_t>(line < 8 ? pc::kFirstMasterVector + line
                                                  : pc::kFirstSlaveVector + within);
  com_port.eoi_command = static_cast<uint8_t>(pc::kPicSpecificEoi + within);
  com_port.pic_mask_bit = static_cast<uint8_t>(1u << within);
}

// The FOSSIL or multiport form: the driver must answer.
int16_t take_driver(const PortSetting& setting) {
  const bool fossil = setting.form == PortSettingForm::fossil;
  // Stored before the call, because the driver is given its port number from this field.
  door_state.com_number = static_cast<int16_t>(setting.driver_port);
  if (!(fossil ? com_driver_activate_fossil() : com_driver_open_multiport()))
    return refuse(DOOR_OPEN_NO_DRIVER);
  com_port.mode = fossil ? PortMode::fossil : PortMode::multiport;
  com_port.port_open = 1;
  return DOOR_OPEN_OK;
}

void unmask_line() {
  const uint8_t keep = static_cast<uint8_t>(~com_port.pic_mask_bit);
  if (!com_on_slave()) {
    pc::outb(pc::kPicMasterMask, pc::inb(pc::kPicMasterMask) & keep);
    return;
  }
  pc::outb(pc::kPicSlaveMask, pc::inb(pc::kPicSlaveMask) & keep);
  // The slave reaches the processor through the master's cascade line, so that one must be open as
  // well.
  pc::outb(pc::kPicMasterMask,
           com_port.saved_master_mask & static_cast<uint8_t>(~pc::kPicCascadeBit));
  pc::outb(pc::kPicSlaveCommand, pc::kPicEndOfInterrupt);
}

void install_hooks() {
  com_port.saved_timer_vector = dos_get_vector(0x08);
  dos_set_vector(0x08, tick_isr);
  pc::set_tick_watch(tick_isr, tick_ticks_to_change);
  com_port.saved_video_vector = dos_get_vector(0x10);
  // Without an upcall the current vector is written back unchanged, so com_close can restore all
  // four the same way.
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
  PortSetting setting = port_setting_read(first);
  // A malformed first text is refused at once; the second counts only when the first holds no
  // setting.
  if (setting.form == PortSettingForm::absent) setting = port_setting_read(second);
  switch (setting.form) {
    case PortSettingForm::absent:
      return DOOR_OPEN_OK;
    case PortSettingForm::malformed:
      return refuse(DOOR_OPEN_PORT_SYNTAX);
    case PortSettingForm::fossil:
    case PortSettingForm::multiport:
      return take_driver(setting);
    case PortSettingForm::uart:
      break;
  }
  com_port.uart_base = setting.uart_base;
  set_line(setting.irq);
  com_port.port_given = 1;
  return DOOR_OPEN_OK;
}

void com_select_port(int16_t com_number) {
  if (!com_port.port_given) {
    // A number outside the table leaves the port closed but does not end the run, unlike the
    // missing carrier below.
    if (com_number < 1 || com_number > 4) {
      com_port.port_open = 0;
      return;
    }
    com_port.uart_base = kStandardPorts[com_number - 1].uart_base;
    set_line(kStandardPorts[com_number - 1].irq);
  }
  // Goes before the carrier test, and also resets the UART at the base address just chosen.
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
      com_port.saved_master_mask = pc::inb(pc::kPicMasterMask);
      if (com_on_slave()) com_port.saved_slave_mask = pc::inb(pc::kPicSlaveMask);
      com_reinit_uart();
      unmask_line();
      pc::outb(pc::kPicMasterCommand, pc::kPicEndOfInterrupt);
    }
  }

  com_port.rts_lowered = 0;
  com_port.xoff_held = 0;
  com_port.tx_full_count = 0;
  com_port.ctrl_k_received = 0;
  com_port.carrier_watch = 1;
  install_hooks();
}

void break_isr(pc::Regs&) {
  // Only sets a flag; waiting loops such as com_wait_tx_drained see it at their next check and
  // stop.
  door_state.must_end = 1;
}
