// The CPU as the door sees it: the interrupt flag, the vector table and interrupt delivery.
//
// Devices raise interrupt requests at the PIC; the CPU delivers them at safe points, that is at
// every PC entry point (port access, software interrupt, delay, idle), while the interrupt flag is
// set. A handler runs with the flag clear, as after a real interrupt; one that sets it again (sti)
// can itself be interrupted at its next safe point by a request of higher priority.
#pragma once
#include <cstdint>

#include "pc/regs.h"

namespace pc {

void cli();
void sti();
bool interrupts_enabled();

// Disable interrupts and return whether they were enabled; restore_interrupts puts that back.
bool save_and_cli();
void restore_interrupts(bool were_enabled);

Vector get_vector(uint8_t number);
void set_vector(uint8_t number, Vector handler);

// A software interrupt (INT n): a safe point, then the handler at vector n with these registers.
void int86(uint8_t number, Regs& regs);

// Let due timer ticks, the wiring and the ports (when they asked for a look by now, or have news)
// and pending interrupts in. Every PC entry point calls it first.
void safe_point();

// Deliver what the PIC has pending, as long as the interrupt flag is set.
void deliver_interrupts();

// Deliver the ticks the timer owes (those a sleeping PC slept through) before the wiring and the
// serial lines are looked at again: what woke the PC is taken in after the ticks that came before
// it, so a byte that ends a long silence finds the silence counted in full. The last, the tick of
// now, is left for the next safe point, which looks at the lines first.
void deliver_owed_ticks();
// A wait inside a tick routine delivered so waits for something from outside: it lets the
// outside in for its length (outside_let_in returns what outside_hold_again puts back).
bool outside_let_in();
void outside_hold_again(bool held);
bool outside_held();

// Power-on state of the CPU: flag set, every vector pointing at an empty handler (IRET).
void cpu_reset();
void iret_handler(Regs&);

}  // namespace pc
