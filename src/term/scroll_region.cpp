#include "term/scroll_region.h"

#include "pc/cpu.h"
#include "serial/com_port.h"
#include "term/local_cursor.h"

ScrollRegion scroll_region;
uint16_t status_drawing = 0;

namespace {

// The hooks reach the BIOS and DOS through the vectors they replaced, never through themselves.
void pass_video(pc::Regs& regs) {
  if (com_port.saved_video_vector) com_port.saved_video_vector(regs);
}

void pass_dos(pc::Regs& regs) {
  if (com_port.saved_dos_vector) com_port.saved_dos_vector(regs);
}

int cursor_row0() {
  pc::Regs r;
  r.ax = 0x0300;
  pass_video(r);
  return pc::dh(r);
}

void scroll_region_up() {
  pc::Regs r;
  r.ax = 0x0601;
  r.bx = 0x0700;
  r.cx = pc::hilo(scroll_region.top, scroll_region.left);
  r.dx = pc::hilo(scroll_region.bottom, scroll_region.right);
  pass_video(r);
}

// A line feed on (or below) the region's bottom row scrolls the region instead of the screen.
bool line_feed_finished_here() {
  if (cursor_row0() < scroll_region.bottom) return false;
  scroll_region_up();
  return true;
}

}  // namespace

void local_region_full() {
  bool were = pc::save_and_cli();
  scroll_region.bottom = 24;
  pc::restore_interrupts(were);
  local_goto(23, 1);
}

void local_region_restore() {
  int row = local_cursor_row();
  if (row >= 24) {
    row = 23;
    local_goto(row, local_cursor_col());
  }
  bool were = pc::save_and_cli();
  scroll_region.bottom = static_cast<uint8_t>(row - 1);
  pc::restore_interrupts(were);
}

void video_hook(pc::Regs& regs) {
  switch (pc::ah(regs)) {
    case 0x0E:
      if (pc::al(regs) == 10 && line_feed_finished_here()) {
        regs.carry = false;
        return;
      }
      break;
    case 0x06:
      if (pc::dh(regs) >= scroll_region.bottom) pc::set_dh(regs, scroll_region.bottom);
      break;
    case 0x09:
      local_set_attr(pc::bl(regs));
      break;
    case 0x02: {
      uint8_t row = pc::dh(regs);
      if (row <= scroll_region.bottom) break;
      // Below the region: the first request scrolls once, asking the same row again does not.
      if (row != scroll_region.last_row_below) {
        scroll_region.last_row_below = row;
        scroll_region_up();
      }
      pc::set_dh(regs, scroll_region.bottom);
      break;
    }
    default:
      break;
  }
  pass_video(regs);
}

void dos_hook(pc::Regs& regs) {
  uint8_t function = pc::ah(regs);
  if (function == 0x02 && pc::dl(regs) == 10) {
    if (line_feed_finished_here()) {
      regs.carry = false;
      return;
    }
  } else if (function == 0x40 && (regs.bx == 1 || regs.bx == 2)) {
    const auto* bytes = static_cast<const uint8_t*>(regs.ds_dx);
    for (uint16_t i = 0; bytes && i < regs.cx; ++i) {
      pc::Regs one;
      one.ax = 0x0200;
      one.dx = bytes[i];
      pc::int86(0x21, one);
    }
    regs.ax = regs.cx;
    regs.carry = false;
    return;
  }
  pass_dos(regs);
}
