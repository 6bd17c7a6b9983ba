// The serial layer's own records back to their start values, as at program start: the port, its
// queues, the tick's counters and the upcalls (a fresh run, in tests).
#pragma once

void serial_reset();
