/*
 * Assigns default-built records over the serial globals; the UART and installed vectors are not
 * touched.
 */
#include "serial/serial_reset.h"

#include "serial/com_port.h"
#include "serial/com_queue.h"
#include "serial/tick.h"
#include "serial/upcalls.h"

void serial_reset() {
  com_port = ComPort{};
  rx_queue = RxQueue{};
  tx_queue = TxQueue{};
  tick_state = TickState{};
  status_refresh_due = 0;
  serial_upcalls = SerialUpcalls{};
}
