#include "serial/com_io.h"

#include "pc/cpu.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "pc/wait.h"
#include "serial/com_driver.h"
#include "serial/com_isr.h"
#include "serial/com_port.h"
#include "serial/com_queue.h"
#include "serial/com_registers.h"
#include "serial/upcalls.h"
#include "state/door_state.h"

RxQueue rx_queue;
TxQueue tx_queue;

namespace {

constexpr uint16_t kLastTxCell = kTxMask;
constexpr uint32_t kXoffWaitMs = 200;
constexpr uint32_t kTickMs = 55;
// On the chip the holding register empties within a character time; a line that takes nothing
// (a stalled connection) must not keep the alarm's bell waiting for ever inside the timer tick.
constexpr int64_t kTransmitterWaitUs = 1'000'000;

bool sending_allowed() {
  return !door_state.local_mode && com_port.port_open;
}

bool uart_open() {
  return com_port.mode == PortMode::uart && com_port.port_open;
}

bool driver_open() {
  return com_uses_driver() && com_port.port_open;
}

// One byte into the transmit ring; false when it is refused. At the last cell the writer waits
// until the ring has drained completely, so it never wraps past output still waiting.
bool queue_byte(uint8_t byte) {
  if (tx_queue.write_index == kLastTxCell && tx_queue.count != 0) {
    ++com_port.tx_full_count;
    if (!com_port.xoff_held && !com_port.tx_blocked) com_kick();
    return false;
  }
  tx_queue.cells[tx_queue.write_index] = byte;
  tx_queue.write_index = (tx_queue.write_index + 1) & kTxMask;
  const bool were = pc::save_and_cli();
  ++tx_queue.count;
  pc::restore_interrupts(were);
  if (!(com_port.dtr_on == 0 && (uart_read(pc::kUartIer) & pc::kIerTxEmpty))) com_kick();
  return true;
}

enum class Wait { room, stop, lost };

// The output was refused: wait until there is room.
Wait wait_for_room() {
  uint16_t n = com_tx_pending();
  if (n == 0) n = 200;
  uint16_t waits = 0;
  for (; waits < n; ++waits) {
    if (door_state.must_end) return Wait::stop;
    if (!com_port.xoff_held) break;
    // Held by XOFF: the key poll keeps the time check and the sysop keys alive meanwhile.
    pc::delay_ms(kXoffWaitMs);
    serial_poll_keys();
    com_kick_transmitter();
  }
  if (waits == n && com_line_status() == kLineCarrierLost) return Wait::lost;

  com_port.tx_full_count = 0;
  com_port.tx_blocked = 0;
  // Until the transmitter goes idle; a Ctrl-K from the caller ends the wait early, and so does a
  // run that must end.
  for (;;) {
    if (com_port.keyboard_timeout || door_state.must_end) return Wait::stop;
    const int64_t sent = com_port.tx_sent;
    const uint16_t status = com_line_status();
    if (status == kLineCarrierLost) return Wait::lost;
    // Held by CTS nothing moves until the modem raises it again: a tick's wait, not a spin.
    if (status == kLineCtsLow) pc::delay_ms(kTickMs);
    com_kick_transmitter();
    if (!com_port.tx_active || com_port.ctrl_k_received) break;
    // A line that took nothing (a caller who stopped reading keeps the transmitter full): the
    // time check and the sysop's keys are served meanwhile, so that F8 or the end of the
    // caller's time ends the wait. The caller's typed-ahead keys stay for the game.
    if (com_port.tx_sent == sent) {
      if (status != kLineCtsLow) pc::delay_ms(kTickMs);
      serial_poll_local();
    }
  }
  com_port.tx_full_count = 0;
  return Wait::room;
}

void uart_send_string(const char* text) {
  const char* p = text;
  bool refused = com_tx_free() == 0;
  uint16_t pending_when_refused = 0xFFFF;
  for (;;) {
    if (!refused) {
      if (*p == '\0') return;
      if (queue_byte(static_cast<uint8_t>(*p))) {
        ++p;
        continue;
      }
    }
    refused = false;
    // Refused again with nothing sent since (a transmitter that never asks for bytes, a line that
    // takes nothing): a tick's wait before the next round, not a spin, with the time check and
    // the sysop's keys served, so that F8 or the end of the caller's time ends the wait.
    if (com_tx_pending() == pending_when_refused) {
      pc::delay_ms(kTickMs);
      serial_poll_local();
    }
    pending_when_refused = com_tx_pending();
    switch (wait_for_room()) {
      case Wait::room:
        break;  // the refused byte is tried again
      case Wait::stop:
        return;
      case Wait::lost:
        // The rest of the string is abandoned and the run ends as a lost carrier.
        com_port.tx_blocked = 1;
        door_state.exit_reason = EXIT_CARRIER_LOST;
        door_state.must_end = 1;
        com_port.carrier_lost = 1;
        return;
    }
  }
}

}  // namespace

void com_send_byte(uint8_t byte) {
  if (!sending_allowed()) return;
  if (com_uses_driver()) {
    com_driver_send_byte(byte);
    return;
  }
  if (com_tx_free() == 0) return;
  queue_byte(byte);  // a refused byte is dropped too
}

void com_send_string(const char* text) {
  if (sending_allowed()) {
    if (com_uses_driver())
      com_driver_send_string(text);
    else
      uart_send_string(text);
  }
  // A Ctrl-K that came in during output is forgotten on every way out.
  com_port.ctrl_k_received = 0;
}

uint16_t com_byte_ready() {
  if (driver_open()) return com_driver_byte_ready();
  if (com_port.mode != PortMode::uart) return 0;
  return rx_queue.count;
}

uint8_t com_get_byte() {
  if (driver_open()) return com_driver_get_byte();
  if (com_port.mode != PortMode::uart) return 0;
  bool were = pc::save_and_cli();
  const uint16_t count = rx_queue.count;
  pc::restore_interrupts(were);
  if (count == 0) return 0;
  const uint8_t byte = rx_queue.cells[rx_queue.read_index];
  rx_queue.read_index = (rx_queue.read_index + 1) & kRxMask;
  were = pc::save_and_cli();
  --rx_queue.count;
  if (com_port.rts_lowered && rx_queue.count <= kRxRtsOn) {
    com_port.rts_lowered = 0;
    uart_write(pc::kUartMcr, kMcrRtsOn);
  }
  pc::restore_interrupts(were);
  return byte;
}

uint16_t com_tx_free() {
  if (!com_port.port_open) return 0;
  // The count reaches 2048 in one corner: the writer stopped at the last cell while the reader
  // still stands on it.
  return tx_queue.count >= kTxMask ? 0 : static_cast<uint16_t>(kTxMask - tx_queue.count);
}

uint16_t com_tx_pending() {
  return tx_queue.count;
}

uint16_t com_line_status() {
  uint8_t msr;
  if (driver_open()) {
    msr = com_driver_modem_status();  // DTR is the driver's
  } else if (uart_open()) {
    uart_write(pc::kUartMcr, kMcrRtsOn);
    com_port.dtr_on = 1;
    msr = uart_read(pc::kUartMsr);
  } else {
    return kLineClear;
  }
  const bool cts = msr & pc::kMsrCts;
  const bool dcd = msr & pc::kMsrDcd;
  com_port.dsr = (msr & pc::kMsrDsr) ? 1 : 0;
  com_port.tx_blocked = cts ? 0 : 1;
  com_port.dcd = dcd ? 1 : 0;
  if (!dcd && (!cts || com_port.carrier_watch)) return kLineCarrierLost;
  return cts ? kLineClear : kLineCtsLow;
}

void com_kick_transmitter() {
  if (!uart_open()) return;
  if (!(uart_read(pc::kUartIer) & pc::kIerTxEmpty)) com_kick();
}

void com_wait_transmitter_empty() {
  if (!com_port.port_open || com_uses_driver()) return;
  const int64_t give_up = pc::now_us() + kTransmitterWaitUs;
  while (!(uart_read(pc::kUartLsr) & pc::kLsrThrEmpty) && !com_port.keyboard_timeout)
    if (pc::now_us() >= give_up) return;
}

void com_send_raw(uint8_t byte) {
  if (!com_port.port_open) return;
  if (com_uses_driver()) {
    com_driver_send_raw(byte);
    return;
  }
  const bool were = pc::save_and_cli();
  uart_write(pc::kUartThr, byte);
  pc::restore_interrupts(were);
}
