// Interrupt delivery through the PIC pair and the CPU's flag, observed through vectors and ports.
#include <gtest/gtest.h>

#include <string>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/pic.h"
#include "support/virtual_pc.h"

namespace {

std::string trace;

void unmask_all() {
  pc::outb(0x21, 0x00);
  pc::outb(0xA1, 0x00);
}

// IRQ 3: records itself and leaves interrupts off; ends with a specific EOI.
void irq3_closed(pc::Regs&) {
  trace += "3";
  pc::inb(0x21);  // a safe point: nothing may get in while the flag is clear
  pc::outb(0x20, 0x63);
}

// IRQ 3 that re-enables interrupts before its work.
void irq3_open(pc::Regs&) {
  trace += "3<";
  pc::sti();
  pc::inb(0x21);
  trace += ">";
  pc::outb(0x20, 0x63);
}

void irq1(pc::Regs&) {
  trace += "1";
  pc::outb(0x20, 0x20);
}

void irq4(pc::Regs&) {
  trace += "4";
  pc::outb(0x20, 0x20);
}

void irq10(pc::Regs&) {
  trace += "A";
  pc::outb(0x20, 0x62);  // the cascade line on the master
  pc::outb(0xA0, 0x62);  // line 2 of the slave
}

class CpuPic : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.clear();
    unmask_all();
    pc::set_vector(0x08, pc::iret_handler);  // keep the timer out of the traces
    pc::outb(0x21, 0x01);
  }
  testing_pc::VirtualPc machine;
};

TEST_F(CpuPic, DeliversAtTheNextSafePointOnlyWhileTheFlagIsSet) {
  pc::set_vector(0x0B, irq3_closed);
  pc::cli();
  pc::pic_raise(3);
  pc::inb(0x60);
  EXPECT_EQ(trace, "");
  pc::sti();
  EXPECT_EQ(trace, "3");
  pc::inb(0x60);
  EXPECT_EQ(trace, "3") << "delivered once";
}

TEST_F(CpuPic, MaskedLineWaitsUntilUnmasked) {
  pc::set_vector(0x0C, irq4);
  pc::outb(0x21, 0x11);  // mask timer and line 4
  pc::pic_raise(4);
  pc::inb(0x60);
  EXPECT_EQ(trace, "");
  pc::outb(0x21, 0x01);
  pc::inb(0x60);
  EXPECT_EQ(trace, "4");
}

TEST_F(CpuPic, RoutineWithInterruptsOffIsNotInterrupted) {
  pc::set_vector(0x0B, irq3_closed);
  pc::set_vector(0x09, irq1);
  pc::pic_raise(3);
  // Line 1 (higher priority) arrives while the line 3 routine runs with the flag clear.
  pc::set_vector(0x0B, [](pc::Regs& r) {
    pc::pic_raise(1);
    irq3_closed(r);
  });
  pc::inb(0x60);
  EXPECT_EQ(trace, "31");
}

TEST_F(CpuPic, RoutineThatReenablesIsInterruptedByHigherPriorityOnly) {
  pc::set_vector(0x09, irq1);
  pc::set_vector(0x0C, irq4);
  pc::set_vector(0x0B, [](pc::Regs& r) {
    pc::pic_raise(1);  // higher priority: gets in
    pc::pic_raise(4);  // lower priority: blocked while line 3 is in service
    irq3_open(r);
  });
  pc::pic_raise(3);
  pc::inb(0x60);
  EXPECT_EQ(trace, "3<1>4");
}

TEST_F(CpuPic, InServiceLineBlocksItselfUntilItsEndOfInterrupt) {
  pc::set_vector(0x0B, [](pc::Regs&) {
    trace += "3";
    if (trace.size() == 1) pc::pic_raise(3);
    pc::sti();
    pc::inb(0x60);  // the second request must wait for the EOI below
    trace += ".";
    pc::outb(0x20, 0x20);
  });
  pc::pic_raise(3);
  pc::inb(0x60);
  EXPECT_EQ(trace, "3.3.");
}

TEST_F(CpuPic, SpecificEndOfInterruptClearsOnlyItsLine) {
  pc::pic_raise(3);
  pc::pic_raise(4);
  pc::cli();
  EXPECT_EQ(pc::pic_acknowledge(), 0x0B);
  pc::pic_raise(1);
  EXPECT_EQ(pc::pic_acknowledge(), 0x09);  // higher priority nests
  EXPECT_EQ(pc::pic_in_service(0), 0x0A);
  pc::outb(0x20, 0x63);  // specific EOI for line 3 while 1 is still in service
  EXPECT_EQ(pc::pic_in_service(0), 0x02);
  pc::outb(0x20, 0x20);  // non-specific: the highest in service, line 1
  EXPECT_EQ(pc::pic_in_service(0), 0x00);
  EXPECT_EQ(pc::pic_acknowledge(), 0x0C);
  pc::sti();
}

TEST_F(CpuPic, SlaveLinesArriveThroughTheCascade) {
  pc::set_vector(0x72, irq10);
  pc::outb(0xA1, 0xFB);  // everything on the slave masked but line 10
  pc::outb(0x21, 0x05);  // cascade masked on the master
  pc::pic_raise(10);
  pc::inb(0x60);
  EXPECT_EQ(trace, "");
  pc::outb(0x21, 0x01);
  pc::inb(0x60);
  EXPECT_EQ(trace, "A");
  EXPECT_EQ(pc::pic_in_service(0), 0);
  EXPECT_EQ(pc::pic_in_service(1), 0);
}

TEST_F(CpuPic, MasksReadBackFromTheirPorts) {
  pc::outb(0x21, 0xB8);
  pc::outb(0xA1, 0x7F);
  EXPECT_EQ(pc::inb(0x21), 0xB8);
  EXPECT_EQ(pc::inb(0xA1), 0x7F);
}

void counting_hook(pc::Regs& r);
pc::Vector saved_handler = nullptr;
int hook_calls = 0;
void counting_hook(pc::Regs& r) {
  ++hook_calls;
  saved_handler(r);
}
void answer_42(pc::Regs& r) {
  r.ax = 42;
}

TEST_F(CpuPic, HookChainsToTheHandlerItReplaced) {
  pc::set_vector(0x60, answer_42);
  saved_handler = pc::get_vector(0x60);
  pc::set_vector(0x60, counting_hook);
  hook_calls = 0;
  pc::Regs r;
  pc::int86(0x60, r);
  EXPECT_EQ(hook_calls, 1);
  EXPECT_EQ(r.ax, 42);
}

}  // namespace
