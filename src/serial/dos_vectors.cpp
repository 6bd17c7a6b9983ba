/*
 * Reads and replaces interrupt vectors through DOS functions 35h and 25h, called by interrupt 21h.
 */
#include "serial/dos_vectors.h"

#include "pc/cpu.h"

pc::Vector dos_get_vector(uint8_t number) {
  pc::Regs r;
  r.ax = pc::hilo(0x35, number);
  pc::int86(0x21, r);
  return r.vector;
}

void dos_set_vector(uint8_t number, pc::Vector handler) {
  pc::Regs r;
  r.ax = pc::hilo(0x25, number);
  r.vector = handler;
  pc::int86(0x21, r);
}
