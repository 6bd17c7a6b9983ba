#include "serial/com_modem.h"

#include "pc/cpu.h"
#include "pc/keyboard.h"
#include "pc/regs.h"
#include "pc/uart.h"
#include "pc/wait.h"
#include "serial/com_driver.h"
#include "serial/com_io.h"
#include "serial/com_port.h"
#include "serial/com_queue.h"
#include "serial/com_registers.h"
#include "serial/dos_vectors.h"
#include "serial/com_uart_init.h"
#include "serial/tick.h"
#include "serial/upcalls.h"
#include "state/door_state.h"

namespace {

constexpr uint32_t kDrainStepMs = 55;
constexpr uint16_t kDrainGiveUp = 5;                              // cycles without progress
constexpr uint8_t kMcrDtrOff = static_cast<uint8_t>(~kMcrRtsOn);  // OUT1 and the top bits kept
constexpr uint8_t kMcrAfterLostCarrier = pc::kMcrDtr | pc::kMcrOut2;

// The end of a run waits on the line only while it moves. One watch over the bytes the
// transmitter has taken serves every wait of the end: started by the first and kept by the
// rest, so that output found stalled before the goodbye earns the goodbye no fresh wait. A
// Ctrl-Break held down (a second signal) asks for the end now: no wait of the end goes on.
bool end_stalled() {
  if (pc::keyboard_break_held()) return true;
  if (!com_port.end_watch_on) {
    com_port.end_watch = pc::progress_watch(com_port.tx_sent);
    com_port.end_watch_on = 1;
  }
  return pc::progress_stalled(com_port.end_watch, com_port.tx_sent);
}

// Bits of mask in now replaced by the same bits as saved.
uint8_t put_back(uint8_t now, uint8_t saved, uint8_t mask) {
  return static_cast<uint8_t>((now & ~mask) | (saved & mask));
}

void close_uart() {
  com_port.drain_steps = tx_queue.count ? tx_queue.count : 1;
  com_port.carrier_watch = 1;
  // The tick routine watches the carrier again while the output drains.
  pc::cli();
  tick_state.busy = 0;
  com_port.carrier_watch = 1;
  pc::sti();
  com_wait_tx_drained();

  pc::cli();
  uart_write(pc::kUartIer, 0);
  uart_read(pc::kUartRbr);
  uart_write(pc::kUartLcr, com_port.saved_lcr);
  uart_write(pc::kUartMcr, com_port.carrier_lost
                               ? static_cast<uint8_t>(com_port.saved_mcr & kMcrAfterLostCarrier)
                               : com_port.saved_mcr);
  if (com_port.tx_burst != 1) {
    uart_write(pc::kUartFcr, pc::kFcrEnable);
    uart_write(pc::kUartFcr, 0);
  }
  // Only the line's own mask bits go back; every other bit stays as it is now.
  if (!com_on_slave()) {
    pc::outb(pc::kPicMasterMask, put_back(pc::inb(pc::kPicMasterMask), com_port.saved_master_mask,
                                          com_port.pic_mask_bit));
  } else {
    pc::outb(pc::kPicMasterMask,
             put_back(pc::inb(pc::kPicMasterMask), com_port.saved_master_mask, pc::kPicCascadeBit));
    pc::outb(pc::kPicSlaveMask, put_back(pc::inb(pc::kPicSlaveMask), com_port.saved_slave_mask,
                                         com_port.pic_mask_bit));
  }
  dos_set_vector(com_port.vector, com_port.saved_uart_vector);
}

}  // namespace

void com_raise_dtr() {
  if (com_uses_driver()) {
    com_driver_raise_dtr();
    return;
  }
  com_reinit_uart();
  com_port.dtr_on = 1;
}

void com_lower_dtr() {
  if (com_uses_driver()) {
    com_driver_lower_dtr();
    return;
  }
  // With OUT2 off the UART's interrupt no longer reaches the interrupt controller.
  uart_write(pc::kUartMcr, uart_read(pc::kUartMcr) & kMcrDtrOff);
  com_port.dtr_on = 0;
}

uint8_t com_carrier_present() {
  const uint8_t msr = uart_read(pc::kUartMsr);
  return (msr & pc::kMsrDcd) ? msr : 0;
}

uint16_t com_wait_tx_drained() {
  if (com_uses_driver()) return 0;  // the driver drains its own queue
  enum class Go { watch, poll, cycle, emptied };
  uint16_t result = 0;
  uint16_t last_count = 0xFFFF;  // the queue as last seen flowing
  com_port.drain_attempts = 0;
  Go go = Go::watch;
  for (bool done = false; !done;) {
    switch (go) {
      case Go::watch:
        if (com_port.carrier_watch && com_port.carrier_lost) {
          done = true;
          break;
        }
        go = Go::poll;
        break;
      case Go::poll:
        serial_poll_keys();
        if (door_state.must_end) {
          done = true;
          break;
        }
        if (end_stalled()) {
          result = 1;  // the line takes nothing: the output is let go
          done = true;
          break;
        }
        go = Go::cycle;
        if (com_port.tx_active) {
          if (tx_queue.count == 0) {
            go = Go::emptied;
          } else if ((uart_read(pc::kUartMsr) & pc::kMsrCts) && tx_queue.count != last_count) {
            // Output is flowing: wait without counting. With CTS on the chip always drains, but
            // a line that takes nothing keeps the transmitter full: that counts as stuck.
            last_count = tx_queue.count;
            com_port.drain_attempts = 0;
            go = Go::watch;
          }
        }
        break;
      case Go::cycle:
        // The transmitter is idle with bytes queued, or CTS is off: a counted cycle.
        serial_poll_keys();
        ++com_port.drain_attempts;
        go = Go::poll;
        for (uint16_t step = 0; step < com_port.drain_steps; ++step) {
          pc::delay_ms(kDrainStepMs);
          serial_poll_keys();
          if (door_state.must_end) {
            done = true;
            break;
          }
          if (end_stalled()) {
            result = 1;
            done = true;
            break;
          }
          if (tx_queue.count == 0) {
            go = Go::emptied;
            break;
          }
        }
        if (done || go == Go::emptied) break;
        if (com_port.drain_attempts == kDrainGiveUp) {
          result = 1;  // output is stuck
          done = true;
        }
        break;
      case Go::emptied:
        if (uart_read(pc::kUartLsr) & pc::kLsrThrEmpty)
          done = true;
        else
          go = Go::cycle;
        break;
    }
  }
  com_port.tx_blocked = result;
  return result;
}

void com_discard_output() {
  const bool were = pc::save_and_cli();
  tx_queue.count = 0;
  tx_queue.write_index = 0;
  tx_queue.read_index = 0;
  com_port.xoff_held = 0;
  pc::restore_interrupts(were);
}

bool com_let_stalled_output_go() {
  if (com_port.mode != PortMode::uart || !com_port.port_open) return false;
  // An XOFF held with nothing queued would hold the goodbye itself.
  while ((tx_queue.count != 0 || com_port.xoff_held) && !com_port.carrier_lost) {
    if (end_stalled()) {
      com_discard_output();
      return true;
    }
    pc::idle();  // its safe points hand the line what it takes
  }
  return false;
}

void com_send_modem_string(const char* text) {
  // The carrier is expected to be gone; whatever was queued for the caller is discarded.
  com_discard_output();
  com_port.carrier_watch = 0;
  com_port.drain_steps = 5;
  // While DoorState.must_end is set the drain returns after its first key poll, so the bytes go
  // out one right after the other.
  for (const char* p = text; *p; ++p) {
    com_send_raw(static_cast<uint8_t>(*p));
    com_wait_tx_drained();
  }
}

void com_hang_up() {
  if (!com_port.port_open) return;
  com_lower_dtr();
  pc::delay_ms(2000);
  com_raise_dtr();
  pc::delay_ms(1000);
  com_send_modem_string("ATH1\r");
}

void com_close() {
  if (!door_state.local_mode && com_port.port_open) {
    if (com_uses_driver())
      com_driver_close();
    else if (com_port.mode == PortMode::uart)
      close_uart();
  }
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
