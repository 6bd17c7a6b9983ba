#include "serial/upcalls.h"

SerialUpcalls serial_upcalls;

void serial_poll_keys() {
  if (serial_upcalls.poll_keys) serial_upcalls.poll_keys();
}

void serial_poll_local() {
  if (serial_upcalls.poll_local) serial_upcalls.poll_local();
}
