#include "term/local_cursor.h"

#include "pc/cpu.h"
#include "pc/regs.h"

namespace {

uint8_t local_attribute = 7;

}  // namespace

void local_goto(int row, int col) {
  pc::Regs r;
  r.ax = 0x0200;
  r.dx = pc::hilo(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(col - 1));
  pc::int86(0x10, r);
}

void local_set_attr(uint8_t attr) {
  local_attribute = attr;
}
uint8_t local_get_attr() {
  return local_attribute;
}

int local_cursor_row() {
  pc::Regs r;
  r.ax = 0x0300;
  pc::int86(0x10, r);
  return pc::dh(r) + 1;
}

int local_cursor_col() {
  pc::Regs r;
  r.ax = 0x0300;
  pc::int86(0x10, r);
  return pc::dl(r) + 1;
}
