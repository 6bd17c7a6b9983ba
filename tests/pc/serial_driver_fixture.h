// A PC on the virtual clock with a scripted modem on driver port 0 and one whose line cannot be
// opened on port 1; the other ports have no line. Calls int 14h as a program does.
#pragma once
#include <gtest/gtest.h>

#include <limits>

#include "pc/cpu.h"
#include "pc/serial_line.h"
#include "support/scripted_modem.h"
#include "support/virtual_pc.h"

namespace testing_pc {

constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();
constexpr int64_t kFirstTickUs = 54925;  // 65536 / 1193182 s after power-on

struct SerialDriverTest : ::testing::Test {
  VirtualPc pc;
  ScriptedModem modem, broken;
  pc::SerialLine* lines[pc::kDriverPorts] = {&modem, &broken};

  SerialDriverTest() { broken.open_fails = true; }

  static pc::Regs int14(uint16_t ax, uint16_t dx = 0) {
    pc::Regs r;
    r.ax = ax;
    r.dx = dx;
    pc::int86(0x14, r);
    return r;
  }
  static uint8_t ah_of(uint16_t ax, uint16_t dx = 0) { return pc::ah(int14(ax, dx)); }
  static uint8_t al_of(uint16_t ax, uint16_t dx = 0) { return pc::al(int14(ax, dx)); }
};

}  // namespace testing_pc
