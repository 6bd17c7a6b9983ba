#include "support/door_records.h"

#include "door/upcalls.h"
#include "serial/com_port.h"
#include "serial/com_queue.h"
#include "serial/tick.h"
#include "state/door_state.h"
#include "term/output.h"
#include "term/upcalls.h"

namespace testing_pc {

void reset_door_records() {
  door_state = DoorState{};
  com_port = ComPort{};
  rx_queue = RxQueue{};
  tx_queue = TxQueue{};
  tick_state = TickState{};
  status_refresh_due = 0;
  term_upcalls = TermUpcalls{};
  door_upcalls = DoorUpcalls{};
  term_reset();
}

}  // namespace testing_pc
