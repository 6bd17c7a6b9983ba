// The multiport board's driver on int 14h as a door calls it, over a scripted modem on the
// virtual clock.
#include "pc/multiport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/fossil.h"
#include "pc/wait.h"
#include "serial_driver_fixture.h"

namespace {

using testing_pc::kFirstTickUs;
using testing_pc::kSecond;
using testing_pc::kUnlimited;

struct Multiport : testing_pc::SerialDriverTest {
  void install() { pc::multiport_install(lines); }
  static bool identifies(uint16_t port = 0) {
    const char* name = static_cast<const char*>(int14(0x06FF, port).es_bx);
    return name && std::strncmp(name, "DIGI", 4) == 0;
  }
  // Each byte with 01h; the number not taken.
  static int send(const std::string& text, uint16_t port = 0) {
    int refused = 0;
    for (char c : text)
      if (ah_of(static_cast<uint16_t>(0x0100 | static_cast<uint8_t>(c)), port) & 0x80) ++refused;
    return refused;
  }
  static int free_space(uint16_t port = 0) { return static_cast<int16_t>(int14(0x1200, port).ax); }
};

TEST_F(Multiport, IdentifiesAsDigiOnceInstalledAndOpensTheLine) {
  EXPECT_FALSE(identifies());  // no driver
  install();
  EXPECT_EQ(modem.opens, 0);
  EXPECT_TRUE(identifies());
  EXPECT_TRUE(identifies());
  EXPECT_EQ(modem.opens, 1);
  EXPECT_TRUE(modem.dtr);
  EXPECT_TRUE(modem.rts);
  EXPECT_FALSE(identifies(5));     // a port without a line
  EXPECT_EQ(int14(0x2001).ax, 0);  // the set-up calls are answered
  EXPECT_EQ(int14(0x0900).ax, 0);
  EXPECT_EQ(modem.output_changes.size(), 1u);
}

TEST_F(Multiport, FreeSpaceShrinksUnderBackPressureAndSendTimesOutWhenFull) {
  install();
  ASSERT_TRUE(identifies());
  EXPECT_EQ(free_space(), pc::kMultiportBuffer);  // largest: nothing waits
  modem.room = 0;
  EXPECT_EQ(send("0123456789"), 0);
  EXPECT_EQ(free_space(), pc::kMultiportBuffer - 10);
  EXPECT_EQ(ah_of(0x0300) & 0x20, 0x20);
  EXPECT_EQ(send(std::string(pc::kMultiportBuffer - 10, 'f')), 0);
  EXPECT_EQ(free_space(), 0);
  EXPECT_EQ(ah_of(0x0300) & 0x20, 0);  // no room
  EXPECT_EQ(pc.wiring.now(), 0);

  EXPECT_EQ(send("x"), 1);  // the time-out takes until the next tick
  EXPECT_EQ(pc.wiring.now(), kFirstTickUs);

  modem.room = kUnlimited;
  EXPECT_EQ(free_space(), pc::kMultiportBuffer);
  EXPECT_EQ(modem.sent(), "0123456789" + std::string(pc::kMultiportBuffer - 10, 'f'));
}

TEST_F(Multiport, AFullBufferTakesTheByteWhenTheLineMakesRoomBeforeTheTimeOut) {
  install();
  ASSERT_TRUE(identifies());
  modem.room = 0;
  send(std::string(pc::kMultiportBuffer, 'f'));
  pc.wiring.after(10'000, [&] { modem.room = kUnlimited; });
  EXPECT_EQ(send("y"), 0);
  EXPECT_EQ(pc.wiring.now(), 10'000);
  free_space();
  EXPECT_EQ(modem.sent(), std::string(pc::kMultiportBuffer, 'f') + "y");
}

TEST_F(Multiport, ModemStatusWithDtrAsDrivenAlsoAloneFromFunction05) {
  install();
  ASSERT_TRUE(identifies());
  struct Case {
    bool dcd, cts, dsr;
    uint8_t al;
  };
  for (Case c : {Case{true, true, true, 0xB1}, Case{false, true, true, 0x31},
                 Case{true, false, false, 0x81}, Case{false, false, false, 0x01}}) {
    modem.lines = {c.dcd, c.cts, c.dsr, false};
    EXPECT_EQ(al_of(0x0300), c.al) << c.dcd << c.cts << c.dsr;
    EXPECT_EQ(al_of(0x0500), c.al);
  }
  int14(0x0B00);
  EXPECT_FALSE(modem.dtr);
  EXPECT_TRUE(modem.rts);
  EXPECT_EQ(al_of(0x0300) & 0x01, 0);
  int14(0x1300);
  EXPECT_TRUE(modem.dtr);
  EXPECT_EQ(al_of(0x0300) & 0x01, 1);
  EXPECT_EQ(modem.output_changes.size(), 3u);  // open, lower, raise
}

TEST_F(Multiport, CountsAndReceivesWaitingBytes) {
  install();
  ASSERT_TRUE(identifies());
  EXPECT_EQ(int14(0x0A00).ax, 0);
  modem.caller_sends(std::string("\0xy", 3));
  EXPECT_EQ(int14(0x0A00).ax, 3);
  EXPECT_EQ(ah_of(0x0300) & 0x01, 0x01);
  EXPECT_EQ(al_of(0x0200), 0);
  EXPECT_EQ(al_of(0x0200), 'x');
  EXPECT_EQ(al_of(0x0200), 'y');
  EXPECT_EQ(int14(0x0A00).ax, 0);
  pc.wiring.after(kSecond, [&] { modem.caller_sends("z"); });
  EXPECT_EQ(al_of(0x0200), 'z');  // waits for it
  EXPECT_GE(pc.wiring.now(), kSecond);

  // more than the buffer holds: the rest stays on the line until there is room
  std::string burst;
  for (int i = 0; i < 1500; ++i) burst += static_cast<char>('a' + i % 26);
  modem.caller_sends(burst);
  EXPECT_EQ(int14(0x0A00).ax, pc::kDriverBuffer);
  std::string got;
  while (int14(0x0A00).ax != 0) got += static_cast<char>(al_of(0x0200));
  EXPECT_EQ(got, burst);
}

TEST_F(Multiport, ALineThatFailsToOpenShowsNoCarrierAndSendsNowhere) {
  install();
  EXPECT_TRUE(identifies(1));
  EXPECT_EQ(broken.opens, 1);
  EXPECT_EQ(al_of(0x0500, 1), 0);  // no carrier, and DTR is not driven
  EXPECT_EQ(send("lost", 1), 0);
  EXPECT_EQ(free_space(1), pc::kMultiportBuffer);
  int14(0x1300, 1);
  EXPECT_TRUE(broken.from_door.empty());
  EXPECT_TRUE(broken.output_changes.empty());
  EXPECT_EQ(int14(0x0A00, 1).ax, 0);
}

TEST_F(Multiport, WaitingOnFreeSpaceThatDoesNotChangeIdles) {
  install();
  ASSERT_TRUE(identifies());
  modem.room = 0;
  send("stuck");
  for (int i = 1; i < pc::kPollsToIdle; ++i) free_space();
  EXPECT_EQ(pc.wiring.now(), 0);
  free_space();
  EXPECT_EQ(pc.wiring.now(), kFirstTickUs);
}

TEST_F(Multiport, SharesInt14WithAFossilOnOtherPorts) {
  testing_pc::ScriptedModem other;
  pc::SerialLine* fossil_lines[pc::kDriverPorts] = {nullptr, nullptr, &other};
  install();
  pc::fossil_install(fossil_lines);
  EXPECT_EQ(int14(0x1C00, 2).ax, 0x1954);
  EXPECT_EQ(int14(0x1C00, 0).ax, 0x1C00);  // the multiport port knows no activation
  EXPECT_TRUE(identifies(0));
  EXPECT_EQ(other.opens, 1);
  EXPECT_EQ(modem.opens, 1);
}

}  // namespace
