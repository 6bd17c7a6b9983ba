// This machine's clocks, as the PC and the host's own waits read them: the lowest room of the
// host, so that every other one may. A wait timed on them gives poll its timeout through
// poll_timeout_us(), and nothing is read here but through these functions: the tests' build links
// a clock of its own in this room's place, running faster, and every wait keeps to it.
#pragma once
#include <time.h>

#include <cstdint>

#include "pc/outside.h"

namespace host {

// CLOCK_MONOTONIC in microseconds, and in milliseconds.
int64_t real_monotonic_us();
inline int64_t real_monotonic_ms() {
  return real_monotonic_us() / 1000;
}
// The same read from the kernel's last timer interrupt (CLOCK_MONOTONIC_COARSE): a memory read,
// behind by at most real_rough_clock_lag_us().
int64_t real_rough_monotonic_us();
int64_t real_rough_clock_lag_us();
// The local date and time now, with the Unix seconds.
pc::LocalTime real_local_time();
// The timeout poll or ppoll is given for a wait of this long on these clocks (0 or more): the
// same here.
int64_t poll_timeout_us(int64_t clock_us);
inline int poll_timeout_ms(int64_t clock_ms) {
  return static_cast<int>((poll_timeout_us(clock_ms * 1000) + 999) / 1000);
}

}  // namespace host
