// ComPort: all serial state of the run, shared with the interrupt routines. Those run only at
// the PC's safe points (inside calls into the PC), so a field is read afresh after any such call.
// The port number a driver is given in DX is DoorState's com_number: the drop file stores the COM
// number there and a FOSSIL or multiport PORT setting overwrites it.
#pragma once
#include <cstdint>

#include "pc/progress_watch.h"
#include "pc/regs.h"

enum class PortMode : uint8_t { none, uart, fossil, multiport };

struct ComPort {
  PortMode mode = PortMode::none;
  uint8_t port_open = 0;
  uint16_t port_given = 0;
  uint16_t uart_base = 0;
  uint16_t irq = 0;
  uint8_t vector = 0;
  uint8_t pic_mask_bit = 0;
  uint8_t eoi_command = 0;
  uint8_t ier_shadow = 0;
  uint16_t tx_burst = 0;
  uint16_t fossil_activate = 0x1C00;
  int16_t multiport_free_at_open = 0;
  uint8_t hooks_installed = 0;
  pc::Vector saved_uart_vector = nullptr;
  pc::Vector saved_timer_vector = nullptr;
  pc::Vector saved_video_vector = nullptr;
  pc::Vector saved_dos_vector = nullptr;
  pc::Vector saved_break_vector = nullptr;
  uint8_t saved_lcr = 0;
  uint8_t saved_mcr = 0;
  uint8_t saved_master_mask = 0;
  uint8_t saved_slave_mask = 0;
  uint8_t rts_lowered = 0;
  uint8_t xoff_held = 0;
  uint8_t xoff_release_pending = 0;
  uint16_t tx_active = 0;
  uint16_t tx_full_count = 0;
  uint16_t ctrl_k_received = 0;
  uint16_t carrier_lost = 0;
  uint16_t carrier_watch = 1;
  uint16_t tx_blocked = 0;
  uint16_t dcd = 0;
  uint16_t dsr = 0;
  uint16_t dtr_on = 0;
  uint16_t drain_steps = 100;
  uint16_t drain_attempts = 0;
  uint16_t keyboard_timeout = 0;
  int64_t tx_sent = 0;  // bytes the transmit step has put on the line in the run
  // The line's progress while the run ends: every wait of the end gives up on one that stalled.
  pc::ProgressWatch end_watch;
  uint8_t end_watch_on = 0;
};

extern ComPort com_port;
