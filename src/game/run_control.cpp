#include "game/run_control.h"

#include "door/door_open.h"
#include "game/busy_lock.h"
#include "game/exit_cause.h"
#include "pc/dos.h"
#include "serial/com_port.h"
#include "state/door_state.h"

int16_t door_opened = 0;
int16_t door_closed = 0;

void end_program(int code) {
  pc::dos_exit(code);
}

void check_must_end() {
  // must_end is written by interrupt routines; the volatile field is read afresh here.
  if (door_state.must_end & 1) {
    // No carrier at the start sets no reason of its own; the closing calls it a lost carrier.
    note_must_end(com_port.carrier_lost ? uint8_t{EXIT_CARRIER_LOST} : door_state.exit_reason);
    remove_busy_lock();
    end_program(1);
  }
}

void close_door_at_exit() {
  if (door_opened == 1 && door_closed == 0) {
    door_close();
    door_closed = 1;
  }
}
