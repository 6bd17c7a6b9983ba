// The CPU as the door sees it: the interrupt flag, the vector table and interrupt delivery.
//
// Devices raise interrupt requests at the PIC; the CPU delivers them at safe points, that is at
// every PC entry point (port access, software interrupt, delay, idle), while the interrupt flag is
// set. A handler runs with the flag clear, as after a real interrupt; one that sets it again (sti)
// can itself be interrupted at its next safe point by a request of higher priority. What a safe
// point does before it delivers is the wait's (wait.h).
#pragma once
#include <cstdint>

#include "pc/regs.h"

namespace pc {

void cli();
void sti();
namespace cpu_detail {
extern bool interrupt_flag;
}
// Read at every safe point, so inline.
inline bool interrupts_enabled() {
  return cpu_detail::interrupt_flag;
}

// Disable interrupts and return whether they were enabled; restore_interrupts puts that back.
bool save_and_cli();
void restore_interrupts(bool were_enabled);

Vector get_vector(uint8_t number);
void set_vector(uint8_t number, Vector handler);

// A software interrupt (INT n): a safe point, then the handler at vector n with these registers.
void int86(uint8_t number, Regs& regs);

// Deliver what the PIC has pending, as long as the interrupt flag is set.
void deliver_interrupts();

// Power-on state of the CPU: flag set, every vector pointing at an empty handler (IRET).
void cpu_reset();
void iret_handler(Regs&);

}  // namespace pc
