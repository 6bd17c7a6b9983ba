#include "serial/upcalls.h"

#include "pc/timer.h"
#include "pc/wait.h"

SerialUpcalls serial_upcalls;

namespace {

// A poll made in passing, by a wait for something else (the transmitter, an XOFF): a look at the
// keyboard in it is no wait for a key, so the PC sleeps no further than its next tick there.
void in_passing() {
  pc::wake_by(pc::timer_next_tick_us());
}

}  // namespace

void serial_poll_keys() {
  in_passing();
  if (serial_upcalls.poll_keys) serial_upcalls.poll_keys();
}

void serial_poll_local() {
  in_passing();
  if (serial_upcalls.poll_local) serial_upcalls.poll_local();
}
