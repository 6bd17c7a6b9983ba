#include "support/door_records.h"

#include "door/upcalls.h"
#include "serial/serial_reset.h"
#include "state/door_state.h"
#include "term/upcalls.h"

namespace testing_pc {

void reset_door_records() {
  door_state_reset();
  serial_reset();
  term_reset();
  door_upcalls = DoorUpcalls{};
}

}  // namespace testing_pc
