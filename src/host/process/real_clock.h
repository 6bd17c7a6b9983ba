// This machine's clocks as the PC reads them.
#pragma once
#include <cstdint>

#include "pc/wiring.h"

namespace host {

// CLOCK_MONOTONIC in microseconds.
int64_t real_monotonic_us();
// The same read from the kernel's last timer interrupt (CLOCK_MONOTONIC_COARSE): a memory read,
// behind by at most real_rough_clock_lag_us().
int64_t real_rough_monotonic_us();
int64_t real_rough_clock_lag_us();
// The local date and time now, with the Unix seconds.
pc::LocalTime real_local_time();

}  // namespace host
