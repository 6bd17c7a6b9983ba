#include "serial/com_uart_init.h"

#include "pc/uart.h"
#include "serial/com_port.h"
#include "serial/com_registers.h"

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
