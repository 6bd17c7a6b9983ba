#include "serial/com_io.h"

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "serial/com_port.h"
#include "serial/com_queue.h"

ComPort com_port;
RxQueue rx_queue;
TxQueue tx_queue;

// Output to the line is not driven yet: nothing leaves for the caller.

void com_send_byte(uint8_t) {}

void com_send_string(const char*) {
  // A Ctrl-K that came in during output is forgotten on every way out.
  com_port.ctrl_k_received = 0;
}

// What com_isr stored in the receive ring; in a local run, or before a port is open, nothing.
uint16_t com_byte_ready() {
  if (com_port.mode != PortMode::uart) return 0;
  return rx_queue.count;
}

uint8_t com_get_byte() {
  if (com_port.mode != PortMode::uart) return 0;
  bool were = pc::save_and_cli();
  uint16_t count = rx_queue.count;
  pc::restore_interrupts(were);
  if (count == 0) return 0;
  uint8_t byte = rx_queue.cells[rx_queue.read_index];
  rx_queue.read_index = (rx_queue.read_index + 1) & kRxMask;
  were = pc::save_and_cli();
  --rx_queue.count;
  pc::restore_interrupts(were);
  were = pc::save_and_cli();
  if (com_port.rts_lowered && rx_queue.count <= kRxRtsOn) {
    com_port.rts_lowered = 0;
    pc::outb(static_cast<uint16_t>(com_port.uart_base + 4), 0x0B);  // RTS on again
  }
  pc::restore_interrupts(were);
  return byte;
}

void com_wait_transmitter_empty() {}

void com_send_raw(uint8_t) {}
