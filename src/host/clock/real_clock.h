// This machine's clocks, as the PC and the host's own waits read them: the lowest room of the
// host, so that every other one may.
#pragma once
#include <time.h>

#include <cstdint>

#include "pc/wiring.h"

namespace host {

// CLOCK_MONOTONIC in microseconds, and in milliseconds.
int64_t real_monotonic_us();
inline int64_t real_monotonic_ms() {
  return real_monotonic_us() / 1000;
}
// The same read from the kernel's last timer interrupt (CLOCK_MONOTONIC_COARSE): a memory read,
// behind by at most real_rough_clock_lag_us(). Every safe point reads it, so inline.
inline int64_t real_rough_monotonic_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}
int64_t real_rough_clock_lag_us();
// The local date and time now, with the Unix seconds.
pc::LocalTime real_local_time();

}  // namespace host
