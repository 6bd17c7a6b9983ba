// The I/O bus: each port reaches the device that claimed it last, however the accesses alternate.
#include "pc/io_bus.h"

#include <gtest/gtest.h>

#include "support/virtual_pc.h"

namespace {

struct Device {
  uint8_t answer;
  uint8_t written = 0;
};

// d is the pointer handed to io_map with the range, so one pair of functions serves all three
// devices; the port number is ignored.
uint8_t device_in(void* d, uint16_t) {
  return static_cast<Device*>(d)->answer;
}
void device_out(void* d, uint16_t, uint8_t v) {
  static_cast<Device*>(d)->written = v;
}

TEST(IoBus, APortReachesItsLatestClaimantAndUnownedPortsReadFF) {
  testing_pc::VirtualPc machine;
  Device board{0x11}, card{0x22}, other{0x33};
  pc::io_map(0x300, 0x307, &board, device_in, device_out);
  pc::io_map(0x2F0, 0x2F3, &other, device_in, device_out);
  EXPECT_EQ(pc::inb(0x300), 0x11);
  pc::io_map(0x304, 0x30B, &card, device_in, device_out);  // over the board's upper half
  // Ports of different devices follow each other, and 0x2F1 is read twice running, so a lookup
  // that stuck to the device it used last would show here.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(pc::inb(0x301), 0x11) << "the board keeps what the card left it";
    EXPECT_EQ(pc::inb(0x305), 0x22) << "the card's claim is the later";
    EXPECT_EQ(pc::inb(0x30A), 0x22);
    EXPECT_EQ(pc::inb(0x2F1), 0x33);
    EXPECT_EQ(pc::inb(0x2F1), 0x33);
    EXPECT_EQ(pc::inb(0x303), 0x11);
  }
  pc::outb(0x306, 0x5A);
  EXPECT_EQ(card.written, 0x5A);
  EXPECT_EQ(board.written, 0);
  // 0x2F8 lies between the two claims, after 0x2F3 and before 0x300.
  EXPECT_EQ(pc::inb(0x2F8), 0xFF);
}

}  // namespace
