// The two 8259 interrupt controllers of an AT: master at 20h/21h (vectors 08h-0Fh), slave at
// A0h/A1h (vectors 70h-77h) cascaded on master line 2. Fully nested: a line in service blocks
// itself and every line of lower priority until its end of interrupt.
#pragma once
#include <cstdint>

namespace pc {

// A device's interrupt output went active (an edge on line 0-15).
void pic_raise(int line);
// A device withdrew its request before it was acknowledged.
void pic_withdraw(int line);

// The vector of the highest-priority request that masks and in-service lines let through, now
// marked in service (the CPU's acknowledge cycle); -1 when there is none.
int pic_acknowledge();
bool pic_has_deliverable();

uint8_t pic_in_service(int controller);  // 0 master, 1 slave
// An interrupt routine is running: a line is in service until its end of interrupt.
bool in_interrupt_routine();
uint8_t pic_requests(int controller);
uint8_t pic_mask(int controller);

void pic_reset();

}  // namespace pc
