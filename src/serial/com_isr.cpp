#include "serial/com_isr.h"

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/uart.h"
#include "serial/com_io.h"
#include "serial/com_port.h"
#include "serial/com_queue.h"
#include "serial/com_registers.h"
#include "serial/tick.h"

namespace {

constexpr uint8_t kCtrlK = 0x0B;
constexpr uint8_t kXoff = 0x13;

// A receive step: one byte from the receive register, if the pass's line status announced one.
// That byte is then taken: a second step in the same pass must not read the register again (it
// would store a byte that never came). True when the byte ended an XOFF hold.
bool receive_step(uint8_t& lsr) {
  if (!(lsr & pc::kLsrDataReady)) return false;
  lsr &= static_cast<uint8_t>(~pc::kLsrDataReady);
  const uint8_t byte = uart_read(pc::kUartRbr);
  // Any byte from the caller is activity, stored or not.
  tick_state.idle_seconds = 0;
  tick_state.idle_minutes = 0;

  bool stored = false;
  bool released = false;
  if (byte == kCtrlK) {
    com_port.ctrl_k_received = 1;
  } else {
    com_port.ctrl_k_received = 0;
    if (byte == kXoff) {
      com_port.xoff_held = 1;
    } else if (com_port.xoff_held) {
      // Any byte ends an XOFF hold (XON or another), and is not stored.
      com_port.xoff_held = 0;
      com_port.xoff_release_pending = 1;
      released = true;
    } else if (com_port.xoff_release_pending) {
      // Still set after CTS ended the hold: the caller's next byte was meant to release it.
      com_port.xoff_release_pending = 0;
      com_port.xoff_held = 0;
    } else {
      if (com_port.rts_lowered) {
        if (rx_queue.count >= kRxRtsOff) {
          uart_write(pc::kUartMcr, kMcrRtsOff);  // the ring is full: the byte is lost
          return false;
        }
        com_port.rts_lowered = 0;
      }
      rx_queue.cells[rx_queue.write_index] = byte;
      rx_queue.write_index = (rx_queue.write_index + 1) & kRxMask;
      ++rx_queue.count;
      stored = true;
    }
  }
  if (stored && rx_queue.count >= kRxRtsOff) {
    com_port.rts_lowered = 1;
    uart_write(pc::kUartMcr, kMcrRtsOff);
    return false;
  }
  uart_write(pc::kUartMcr, kMcrRtsOn);
  return released;
}

// A transmit step: at most tx_burst bytes from the transmit ring, each only while CTS is on and
// the carrier is there.
void transmit_step() {
  if (!com_port.xoff_held && tx_queue.count != 0) {
    uint16_t sent = 0;
    while (sent < com_port.tx_burst && tx_queue.count != 0) {
      if (com_line_status() & kLineStopsOutput) break;
      uart_write(pc::kUartThr, tx_queue.cells[tx_queue.read_index]);
      tx_queue.read_index = (tx_queue.read_index + 1) & kTxMask;
      --tx_queue.count;
      ++sent;
    }
    com_port.tx_sent += sent;
    com_port.tx_active = 1;
    // A whole burst: the transmit interrupt stays on and asks for more.
    if (sent == com_port.tx_burst) return;
  }
  com_port.ier_shadow = kIerIdle;
  uart_write(pc::kUartIer, kIerIdle);
  com_port.tx_active = 0;
}

bool cts_on() {
  return uart_read(pc::kUartMsr) & pc::kMsrCts;
}

void end_of_interrupt() {
  if (com_on_slave()) {
    pc::outb(pc::kPicMasterCommand, pc::kPicSpecificEoi + pc::kPicCascadeLine);
    pc::outb(pc::kPicSlaveCommand, com_port.eoi_command);
  } else {
    pc::outb(pc::kPicMasterCommand, com_port.eoi_command);
  }
}

}  // namespace

void com_kick() {
  // With interrupts disabled, so that com_isr cannot stop the transmitter between the two writes
  // and then find its value overwritten.
  const bool were = pc::save_and_cli();
  com_port.ier_shadow = kIerRunning;
  uart_write(pc::kUartIer, 0);
  uart_write(pc::kUartIer, com_port.ier_shadow);
  pc::restore_interrupts(were);
}

void com_isr(pc::Regs&) {
  enum class Go { serve, receive, transmit, hold, next, leave };
  uint8_t iir = uart_read(pc::kUartIir);
  uint8_t lsr = 0;  // the pass's line status
  Go go = Go::leave;
  if (!(iir & pc::kIirNonePending)) {
    lsr = uart_read(pc::kUartLsr);
    go = Go::serve;
  }
  while (go != Go::leave) {
    switch (go) {
      case Go::serve:
        // Bit 3, the FIFO time-out, is not looked at: a time-out is served as received data.
        switch (iir & pc::kIirCauseMask) {
          case pc::kIirReceivedData:
            go = Go::receive;
            break;
          case pc::kIirTxEmpty:
            go = Go::transmit;
            break;
          case pc::kIirLineStatus:
            // Errors are read away, not counted.
            if (uart_read(pc::kUartLsr) & pc::kLsrErrors) uart_read(pc::kUartMsr);
            go = Go::next;
            break;
          default:  // modem status
            if (!cts_on()) {
              go = Go::hold;
              break;
            }
            com_kick();
            // A rising CTS also ends an XOFF hold.
            if (com_port.xoff_held) {
              com_port.xoff_held = 0;
              com_port.xoff_release_pending = 1;
            }
            go = Go::transmit;
            break;
        }
        break;
      case Go::receive:
        // Output restarts at once when this byte ended an XOFF hold. A release that CTS made
        // stays pending, so that the caller's next byte, meant to end the hold, is swallowed.
        if (receive_step(lsr)) {
          com_port.xoff_release_pending = 0;
          com_kick();
          go = Go::transmit;
        } else {
          go = Go::next;
        }
        break;
      case Go::transmit:
        if (!(lsr & pc::kLsrThrEmpty) || com_port.ier_shadow != kIerRunning) {
          go = Go::receive;
        } else if (!cts_on()) {
          go = Go::hold;
        } else {
          transmit_step();
          go = com_port.xoff_held ? Go::hold : Go::receive;
        }
        break;
      case Go::hold:
        // Output stops until the next kick.
        com_port.ier_shadow = kIerIdle;
        uart_write(pc::kUartIer, kIerIdle);
        go = Go::receive;
        break;
      case Go::next:
        lsr = uart_read(pc::kUartLsr);
        iir = uart_read(pc::kUartIir);
        go = (iir & pc::kIirNonePending) ? Go::leave : Go::serve;
        break;
      case Go::leave:
        break;
    }
  }
  // On every entry, also when nothing was pending.
  pc::cli();
  end_of_interrupt();
  // Rewriting the enable register makes the UART raise whatever is still pending afresh.
  uart_write(pc::kUartIer, 0);
  uart_write(pc::kUartIer, com_port.ier_shadow);
}
