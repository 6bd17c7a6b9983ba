// The whole PC: power it on wired to a host or a test, and read its clock. How it waits and
// sleeps is wait.h.
#pragma once
#include <cstdint>

#include "pc/wiring.h"

namespace pc {

// Reset every device to its power-on state, install the BIOS and DOS handlers in the vector table
// and wire the PC to this clock and world. The wiring must outlive the PC's use.
void power_on(Wiring& wiring);
namespace machine_detail {
extern Wiring* wired;  // set by power_on
}
// Read at every safe point, so inline.
inline Wiring& wiring() {
  return *machine_detail::wired;
}
inline bool powered_on() {
  return machine_detail::wired != nullptr;
}

// Now on the PC's monotonic clock (µs).
int64_t now_us();

}  // namespace pc
