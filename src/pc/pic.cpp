#include "pc/pic.h"

#include <bit>

#include "pc/io_bus.h"

namespace pc {
namespace {

struct Pic8259 {
  uint8_t irr = 0;        // requests not yet acknowledged
  uint8_t isr = 0;        // lines in service until their end of interrupt
  uint8_t imr = 0;        // masked lines
  bool read_isr = false;  // OCW3 chose the in-service register for reads of the command port
};

Pic8259 pics[2];

int lowest_bit(uint8_t bits) {
  return bits ? std::countr_zero(bits) : -1;
}

// The line this controller would hand to the CPU, or -1: a request not masked, and not blocked by
// a line in service of the same or higher priority (lower number).
int resolve(const Pic8259& p, uint8_t extra_requests) {
  int line = lowest_bit(static_cast<uint8_t>((p.irr | extra_requests) & ~p.imr));
  if (line < 0) return -1;
  int serving = lowest_bit(p.isr);
  if (serving >= 0 && serving <= line) return -1;
  return line;
}

uint8_t cascade_request() {
  return resolve(pics[1], 0) >= 0 ? kPicCascadeBit : 0;
}

uint8_t pic_in(void* device, uint16_t port) {
  Pic8259& p = *static_cast<Pic8259*>(device);
  if (port & 1) return p.imr;
  return p.read_isr ? p.isr : p.irr;
}

void pic_out(void* device, uint16_t port, uint8_t value) {
  Pic8259& p = *static_cast<Pic8259*>(device);
  if (port & 1) {
    p.imr = value;  // OCW1
    return;
  }
  if (value & kPicIcw1) return;
  if (value & kPicOcw3) {
    if (value & kPicReadRegister) p.read_isr = value & kPicReadInService;
    return;
  }
  if (value & kPicEndOfInterrupt) {
    if (value & kPicSpecific) {
      p.isr &= static_cast<uint8_t>(~(1u << (value & kPicLevelMask)));
    } else {
      int line = lowest_bit(p.isr);  // non-specific: the highest priority in service
      if (line >= 0) p.isr &= static_cast<uint8_t>(~(1u << line));
    }
  }
}

}  // namespace

void pic_reset() {
  pics[0] = Pic8259{};
  pics[1] = Pic8259{};
  // As the BIOS leaves them: timer, keyboard and cascade open, serial and other lines masked.
  pics[0].imr = 0xF8;
  pics[1].imr = 0xFF;
  io_map(kPicMasterCommand, kPicMasterMask, &pics[0], pic_in, pic_out);
  io_map(kPicSlaveCommand, kPicSlaveMask, &pics[1], pic_in, pic_out);
}

void pic_raise(int line) {
  if (line < 0 || line > 15) return;
  pics[line / 8].irr |= static_cast<uint8_t>(1u << (line % 8));
}

void pic_withdraw(int line) {
  if (line < 0 || line > 15) return;
  pics[line / 8].irr &= static_cast<uint8_t>(~(1u << (line % 8)));
}

bool pic_has_deliverable() {
  return resolve(pics[0], cascade_request()) >= 0;
}

int pic_acknowledge() {
  Pic8259& master = pics[0];
  Pic8259& slave = pics[1];
  // Asked at every safe point: most of the time nothing at all is requested.
  if (!((master.irr & ~master.imr) | (slave.irr & ~slave.imr))) return -1;
  int line = resolve(master, cascade_request());
  if (line < 0) return -1;
  master.isr |= static_cast<uint8_t>(1u << line);
  if (line == kPicCascadeLine) {
    int sline = resolve(slave, 0);
    if (sline >= 0) {
      slave.irr &= static_cast<uint8_t>(~(1u << sline));
      slave.isr |= static_cast<uint8_t>(1u << sline);
      return kFirstSlaveVector + sline;
    }
  }
  master.irr &= static_cast<uint8_t>(~(1u << line));
  return kFirstMasterVector + line;
}

bool in_interrupt_routine() {
  return pics[0].isr != 0 || pics[1].isr != 0;
}

uint8_t pic_in_service(int controller) {
  return pics[controller & 1].isr;
}
uint8_t pic_requests(int controller) {
  return pics[controller & 1].irr;
}
uint8_t pic_mask(int controller) {
  return pics[controller & 1].imr;
}

}  // namespace pc
