#include "pc/cpu.h"

#include "pc/pic.h"
#include "pc/wait.h"

namespace pc {
namespace {

struct Cpu {
  Vector vectors[256] = {};
};

Cpu cpu;

}  // namespace

bool cpu_detail::interrupt_flag = true;
using cpu_detail::interrupt_flag;

void iret_handler(Regs&) {}

void cpu_reset() {
  interrupt_flag = true;
  for (Vector& v : cpu.vectors) v = iret_handler;
}

void cli() {
  interrupt_flag = false;
}

void sti() {
  interrupt_flag = true;
  deliver_interrupts();
}

bool save_and_cli() {
  bool were = interrupt_flag;
  interrupt_flag = false;
  return were;
}

void restore_interrupts(bool were_enabled) {
  if (were_enabled) sti();
}

Vector get_vector(uint8_t number) {
  return cpu.vectors[number];
}

void set_vector(uint8_t number, Vector handler) {
  cpu.vectors[number] = handler ? handler : iret_handler;
}

void int86(uint8_t number, Regs& regs) {
  safe_point();
  cpu.vectors[number](regs);
}

void deliver_interrupts() {
  while (interrupt_flag) {
    int vector = pic_acknowledge();
    if (vector < 0) return;
    // The interrupt gate clears the flag; IRET puts back the flag as it was, that is set.
    interrupt_flag = false;
    Regs regs;
    cpu.vectors[vector](regs);
    interrupt_flag = true;
  }
}

}  // namespace pc
