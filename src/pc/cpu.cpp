#include "pc/cpu.h"

#include "pc/pic.h"
#include "pc/wait.h"

namespace pc {
namespace {

struct Cpu {
  bool interrupt_flag = true;
  Vector vectors[256] = {};
};

Cpu cpu;

}  // namespace

void iret_handler(Regs&) {}

void cpu_reset() {
  cpu.interrupt_flag = true;
  for (Vector& v : cpu.vectors) v = iret_handler;
}

void cli() {
  cpu.interrupt_flag = false;
}

void sti() {
  cpu.interrupt_flag = true;
  deliver_interrupts();
}

bool interrupts_enabled() {
  return cpu.interrupt_flag;
}

bool save_and_cli() {
  bool were = cpu.interrupt_flag;
  cpu.interrupt_flag = false;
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
  while (cpu.interrupt_flag) {
    int vector = pic_acknowledge();
    if (vector < 0) return;
    // The interrupt gate clears the flag; IRET puts back the flag as it was, that is set.
    cpu.interrupt_flag = false;
    Regs regs;
    cpu.vectors[vector](regs);
    cpu.interrupt_flag = true;
  }
}

}  // namespace pc
