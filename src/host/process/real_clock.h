// This machine's clocks as the PC reads them.
#pragma once
#include <cstdint>

#include "pc/wiring.h"

namespace host {

// CLOCK_MONOTONIC in microseconds.
int64_t real_monotonic_us();
// The local date and time now, with the Unix seconds.
pc::LocalTime real_local_time();

}  // namespace host
