// The whole PC: power it on wired to a host or a test, let it idle, delay on its clock.
#pragma once
#include <cstdint>

#include "pc/wiring.h"

namespace pc {

// Reset every device to its power-on state, install the BIOS and DOS handlers in the vector table
// and wire the PC to this clock and world. The wiring must outlive the PC's use.
void power_on(Wiring& wiring);
Wiring& wiring();
bool powered_on();

// What a poll that found nothing does: sleep until the next timer tick or until input arrives.
void idle();
// A platform delay: time passes on the PC's clock, with every tick delivered meanwhile.
void delay_ms(uint32_t ms);
// Now on the PC's monotonic clock (µs).
int64_t now_us();

}  // namespace pc
