// The FOSSIL driver on int 14h as a door calls it, over a scripted modem on the virtual clock.
#include "pc/fossil.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/cpu.h"
#include "pc/wait.h"
#include "pc/timer.h"
#include "serial_driver_fixture.h"

namespace {

using testing_pc::kFirstTickUs;
using testing_pc::kSecond;
using testing_pc::kUnlimited;

struct Fossil : testing_pc::SerialDriverTest {
  void install() { pc::fossil_install(lines); }
  void activate(uint16_t port = 0) { ASSERT_EQ(int14(0x1C00, port).ax, 0x1954); }
  static void send(const std::string& text, uint16_t port = 0) {
    for (char c : text) int14(static_cast<uint16_t>(0x0100 | static_cast<uint8_t>(c)), port);
  }
  static void fill_output() { send(std::string(pc::kDriverBuffer, 'f')); }
};

TEST_F(Fossil, AnswersOnlyOnceInstalledAndOnlyForItsPorts) {
  EXPECT_EQ(int14(0x1C00).ax, 0x1C00);  // no driver: int 14h leaves the registers
  install();
  EXPECT_EQ(modem.opens, 0);  // a line is opened at its port's first activation
  EXPECT_EQ(int14(0x1C00).ax, 0x1954);
  EXPECT_EQ(int14(0x0400).ax, 0x1954);
  EXPECT_EQ(modem.opens, 1);
  EXPECT_TRUE(modem.dtr);
  EXPECT_TRUE(modem.rts);
  EXPECT_EQ(int14(0x1C00, 5).ax, 0x1C00);  // a port without a line
  EXPECT_EQ(int14(0x1C00, 10).ax, 0x1C00);
  EXPECT_EQ(int14(0x1234).ax, 0x1234);  // a function it does not have
}

TEST_F(Fossil, OutputBuffersWhileTheLineTakesNothingAndSendWaitsForRoom) {
  install();
  activate();
  modem.room = 0;
  pc::Regs r = int14(0x0141);
  EXPECT_EQ(pc::ah(r) & 0x60, 0x20);  // room to send, output not empty
  EXPECT_EQ(pc::al(r), 0xB8);
  modem.room = 1;
  int14(0x0300);  // a safe point hands the line what it takes
  EXPECT_EQ(modem.sent(), "A");
  EXPECT_EQ(ah_of(0x0300) & 0x60, 0x60);

  modem.room = 0;
  fill_output();
  EXPECT_EQ(ah_of(0x0300) & 0x60, 0x00);  // full
  pc.wiring.after(2 * kSecond, [&] { modem.room = kUnlimited; });
  int14(0x015A);  // waits, idling, until the line takes bytes again
  EXPECT_GE(pc.wiring.now(), 2 * kSecond);
  EXPECT_LT(pc.wiring.now(), 2 * kSecond + kFirstTickUs);
  int14(0x0300);
  EXPECT_EQ(modem.sent(), "A" + std::string(pc::kDriverBuffer, 'f') + "Z");
}

TEST_F(Fossil, AByteForADeadLineIsDropped) {
  install();
  activate();
  modem.room = 0;
  fill_output();
  modem.lines.dcd = false;
  int14(0x015A);  // returns at once: nobody will take it
  EXPECT_EQ(pc.wiring.now(), 0);
  modem.room = kUnlimited;
  int14(0x0800);
  EXPECT_EQ(modem.sent(), std::string(pc::kDriverBuffer, 'f'));
}

// A caller on line who takes nothing at all must not hold the door for ever.
TEST_F(Fossil, ALineThatTakesNothingForTenSecondsStallsItsWaits) {
  install();
  activate();
  modem.room = 0;
  fill_output();
  int14(0x0158);  // 'X' waits, gives up after ten seconds without progress, and is dropped
  EXPECT_GE(pc.wiring.now(), 10 * kSecond);
  EXPECT_LT(pc.wiring.now(), 10 * kSecond + kFirstTickUs);
  const int64_t stalled_at = pc.wiring.now();
  int14(0x0159);  // the port stalled: 'Y' is dropped at once
  int14(0x0800);  // and the wait for the output to leave gives up at once, dropping it
  EXPECT_EQ(pc.wiring.now(), stalled_at);
  modem.room = 1;  // the line takes a byte again: waits wait again
  send("Z");
  int14(0x0300);
  EXPECT_EQ(modem.sent(), "Z");
  modem.room = 0;
  fill_output();
  pc.wiring.after(3 * kSecond, [&] { modem.room = kUnlimited; });
  int14(0x0121);
  EXPECT_GE(pc.wiring.now(), stalled_at + 3 * kSecond);
  int14(0x0800);
  EXPECT_EQ(modem.sent(), "Z" + std::string(pc::kDriverBuffer, 'f') + "!");
}

TEST_F(Fossil, LookAheadAndReceive) {
  install();
  activate();
  EXPECT_EQ(int14(0x0C00).ax, 0xFFFF);
  EXPECT_EQ(ah_of(0x0300) & 0x01, 0);
  modem.caller_sends(std::string("\0A", 2));
  EXPECT_EQ(int14(0x0C00).ax, 0x0000);  // a waiting NUL
  EXPECT_EQ(ah_of(0x0300) & 0x01, 0x01);
  EXPECT_EQ(int14(0x0200).ax, 0x0000);
  EXPECT_EQ(int14(0x0C00).ax, 0x0041);
  EXPECT_EQ(int14(0x0C00).ax, 0x0041);  // looking does not take it
  EXPECT_EQ(int14(0x0200).ax, 0x0041);
  EXPECT_EQ(int14(0x0C00).ax, 0xFFFF);

  pc.wiring.after(3 * kSecond, [&] { modem.caller_sends("z"); });
  EXPECT_EQ(int14(0x0200).ax, 'z');  // waits for it
  EXPECT_GE(pc.wiring.now(), 3 * kSecond);
}

TEST_F(Fossil, ModemStatusInTheUartLayoutWithBitThreeSet) {
  install();
  activate();
  struct Case {
    bool dcd, cts, dsr;
    uint8_t al;
  };
  for (Case c :
       {Case{true, true, true, 0xB8}, Case{false, true, true, 0x38}, Case{true, false, false, 0x88},
        Case{false, false, true, 0x28}, Case{false, false, false, 0x08}}) {
    modem.lines = {c.dcd, c.cts, c.dsr, false};
    EXPECT_EQ(al_of(0x0300), c.al) << c.dcd << c.cts << c.dsr;
  }
}

TEST_F(Fossil, DtrRaisedAndLoweredWithRtsKeptOn) {
  install();
  activate();
  int14(0x0600);
  EXPECT_FALSE(modem.dtr);
  EXPECT_TRUE(modem.rts);
  int14(0x0602);  // neither raise nor lower
  EXPECT_FALSE(modem.dtr);
  int14(0x0601);
  EXPECT_TRUE(modem.dtr);
  ASSERT_EQ(modem.output_changes.size(), 3u);  // open, lower, raise
  EXPECT_FALSE(modem.output_changes[1].dtr);
  EXPECT_TRUE(modem.output_changes[2].dtr);
}

TEST_F(Fossil, FlushWaitsUntilTheOutputHasLeft) {
  install();
  activate();
  modem.room = 0;
  send("hello");
  pc.wiring.after(3 * kSecond, [&] { modem.room = kUnlimited; });
  int14(0x0800);
  EXPECT_GE(pc.wiring.now(), 3 * kSecond);
  EXPECT_EQ(modem.sent(), "hello");
  EXPECT_EQ(ah_of(0x0300) & 0x40, 0x40);
}

TEST_F(Fossil, FlushGivesUpWhenTheCarrierGoes) {
  install();
  activate();
  modem.room = 0;
  send("lost");
  pc.wiring.after(2 * kSecond, [&] { modem.lines.dcd = false; });
  int14(0x0800);
  EXPECT_GE(pc.wiring.now(), 2 * kSecond);
  EXPECT_LT(pc.wiring.now(), 2 * kSecond + kFirstTickUs);
  modem.room = kUnlimited;
  int14(0x0300);
  EXPECT_EQ(modem.sent(), "");  // dropped with the line
}

TEST_F(Fossil, DeactivationLetsOutputGoAndLeavesTheLine) {
  install();
  activate();
  modem.room = 0;
  send("bye");
  pc.wiring.after(kSecond, [&] { modem.room = kUnlimited; });
  int14(0x1D00);
  EXPECT_GE(pc.wiring.now(), kSecond);
  EXPECT_EQ(modem.sent(), "bye");
  EXPECT_TRUE(modem.dtr);
  EXPECT_TRUE(modem.rts);
  EXPECT_EQ(modem.output_changes.size(), 1u);
  // taken up again, the line is not opened a second time
  EXPECT_EQ(int14(0x0400).ax, 0x1954);
  EXPECT_EQ(modem.opens, 1);
}

TEST_F(Fossil, ALineThatFailsToOpenShowsNoCarrierAndSendsNowhere) {
  install();
  activate(1);  // the driver is there all the same
  EXPECT_EQ(broken.opens, 1);
  EXPECT_EQ(int14(0x0300, 1).ax, 0x6008);  // room, empty; no carrier, CTS or DSR
  send("lost", 1);
  int14(0x0800, 1);
  int14(0x0601, 1);
  EXPECT_EQ(pc.wiring.now(), 0);  // nothing waited
  EXPECT_TRUE(broken.from_door.empty());
  EXPECT_TRUE(broken.output_changes.empty());
  EXPECT_EQ(int14(0x0C00, 1).ax, 0xFFFF);
}

TEST_F(Fossil, PollingTheSameStatusIdlesThePcWhileInterruptsAreOn) {
  install();
  activate();
  for (int i = 1; i < pc::kPollsToIdle; ++i) int14(0x0C00);
  int14(0x0300);  // another call starts the count again
  for (int i = 1; i < pc::kPollsToIdle; ++i) int14(0x0C00);
  EXPECT_EQ(pc.wiring.now(), 0);
  int14(0x0C00);
  EXPECT_EQ(pc.wiring.now(), kFirstTickUs);
  int64_t next_tick = pc::timer_next_tick_us();
  int14(0x0C00);  // and every further one
  EXPECT_EQ(pc.wiring.now(), next_tick);

  int64_t then = pc.wiring.now();
  pc::cli();  // a CPU with interrupts off could not be woken
  for (int i = 0; i < 3 * pc::kPollsToIdle; ++i) int14(0x0C00);
  EXPECT_EQ(pc.wiring.now(), then);
  pc::sti();
}

// A timer routine that watches the carrier as a door's does (interrupts on again, then status),
// at its first tick only.
int watches = 0;
void carrier_watch(pc::Regs& r) {
  if (watches++ == 0) {
    pc::sti();
    for (int i = 0; i < 3 * pc::kPollsToIdle; ++i)
      testing_pc::SerialDriverTest::int14(0x0300);
  }
  pc::bios_timer_int(r);
}

TEST_F(Fossil, StatusCallsFromAnInterruptRoutineNeverIdle) {
  install();
  activate();
  watches = 0;
  pc::set_vector(0x08, carrier_watch);
  pc::idle();  // the first tick runs the watch
  EXPECT_EQ(watches, 1);
  EXPECT_EQ(pc.wiring.now(), kFirstTickUs);
}

}  // namespace
