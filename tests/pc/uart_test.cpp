// The UART model against a scripted modem: registers, the transmitter paced by its line, the
// receiver and its FIFO, interrupt identification by priority, OUT2, the modem lines and their
// delta bits, and a status wait that idles instead of spinning.
#include "pc/uart.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/pic.h"
#include "pc/timer.h"
#include "pc/wait.h"
#include "support/scripted_modem.h"
#include "support/virtual_pc.h"

namespace {

using namespace pc;

constexpr uint16_t kBase = 0x3F8;
constexpr int kIrq = 4;

struct Uart : ::testing::Test {
  testing_pc::VirtualPc machine;
  testing_pc::ScriptedModem modem;

  void install(UartChip chip = UartChip::i16550a) { uart_install(kBase, kIrq, chip, &modem); }
  uint8_t in(uint16_t reg) { return inb(static_cast<uint16_t>(kBase + reg)); }
  void out(uint16_t reg, uint8_t v) { outb(static_cast<uint16_t>(kBase + reg), v); }
  bool irq_requested() { return pic_requests(0) & (1u << kIrq); }
  std::string read_all() {
    std::string got;
    while (in(kUartLsr)&kLsrDataReady) got += static_cast<char>(in(kUartRbr));
    return got;
  }
};

TEST_F(Uart, TheLineIsOpenedAtTheFirstAccessAndDrivenByDtrAndRts) {
  modem.dtr = modem.rts = true;  // on line, as the BBS left it
  install();
  EXPECT_EQ(modem.opens, 0) << "installing touches nothing";
  EXPECT_EQ(in(kUartLsr), kLsrThrEmpty | kLsrTxIdle);
  EXPECT_EQ(modem.opens, 1);
  EXPECT_TRUE(modem.output_changes.empty()) << "looking at the port leaves a modem on line";
  out(kUartMcr, kMcrDtr | kMcrRts | kMcrOut2);
  EXPECT_TRUE(modem.dtr && modem.rts);
  out(kUartMcr, 0);
  EXPECT_FALSE(modem.dtr || modem.rts);
  out(kUartMcr, kMcrDtr | kMcrOut2);
  EXPECT_TRUE(modem.dtr);
  EXPECT_FALSE(modem.rts);
  out(kUartMcr, kMcrDtr | kMcrOut2 | kMcrOut1);  // neither line changes
  EXPECT_EQ(modem.output_changes.size(), 2u);
  EXPECT_EQ(modem.output_changes.back().rts, false);
  EXPECT_EQ(in(kUartMcr), kMcrDtr | kMcrOut2 | kMcrOut1);
  EXPECT_EQ(modem.opens, 1);
}

TEST_F(Uart, ALineThatCannotBeOpenedShowsNoCarrierAndSendsNowhere) {
  modem.open_fails = true;
  install();
  EXPECT_EQ(in(kUartMsr) & (kMsrDcd | kMsrCts | kMsrDsr), 0);
  out(kUartThr, 'x');
  EXPECT_TRUE(modem.from_door.empty());
  EXPECT_TRUE(in(kUartLsr)&kLsrThrEmpty) << "the transmitter does not hang";
}

TEST_F(Uart, TheChipsDifferInFifoAndScratchRegister) {
  struct Case {
    UartChip chip;
    uint8_t iir_after_fifo_on;  // the top bits
    uint8_t scratch_reads;
  } cases[] = {
      {UartChip::i16550a, 0xC0, 0x5A},
      {UartChip::i16450, 0x00, 0x5A},
      {UartChip::i8250, 0x00, 0xFF},
  };
  for (const Case& c : cases) {
    pc::power_on(machine.wiring);
    install(c.chip);
    out(kUartFcr, kFcrEnable | kFcrTrigger14);
    EXPECT_EQ(in(kUartIir)&0xC0, c.iir_after_fifo_on) << static_cast<int>(c.chip);
    out(kUartScr, 0x5A);
    EXPECT_EQ(in(kUartScr), c.scratch_reads) << static_cast<int>(c.chip);
  }
}

TEST_F(Uart, TheDivisorLatchSharesTheFirstTwoRegisters) {
  install();
  out(kUartLcr, kLcrDlab | 0x03);
  out(kUartThr, 0x30);
  out(kUartIer, 0x00);
  EXPECT_EQ(in(kUartRbr), 0x30);
  out(kUartLcr, 0x03);
  EXPECT_TRUE(modem.from_door.empty()) << "a divisor byte is not sent";
  EXPECT_EQ(in(kUartIer), 0);
}

TEST_F(Uart, TheTransmitterSendsAsFastAsItsLineTakesBytes) {
  install();
  out(kUartFcr, kFcrEnable);
  modem.room = 0;
  for (char c : std::string("abc")) out(kUartThr, static_cast<uint8_t>(c));
  EXPECT_EQ(in(kUartLsr) & (kLsrThrEmpty | kLsrTxIdle), 0) << "held while the line is full";
  modem.room = 2;
  in(kUartScr);  // a safe point: the line takes two
  EXPECT_EQ(modem.sent(), "ab");
  EXPECT_EQ(in(kUartLsr)&kLsrThrEmpty, 0);
  modem.room = 100;
  in(kUartScr);
  EXPECT_EQ(modem.sent(), "abc");
  EXPECT_EQ(in(kUartLsr) & (kLsrThrEmpty | kLsrTxIdle), kLsrThrEmpty | kLsrTxIdle);
}

TEST_F(Uart, WithoutAFifoAByteWrittenToAFullHolderReplacesTheLast) {
  install(UartChip::i16450);
  modem.room = 0;
  out(kUartThr, 'a');
  out(kUartThr, 'b');
  modem.room = 10;
  in(kUartScr);
  EXPECT_EQ(modem.sent(), "b");
}

TEST_F(Uart, TheInterruptReachesThePicOnlyThroughOut2) {
  install();
  out(kUartIer, kIerTxEmpty);
  EXPECT_FALSE(irq_requested()) << "OUT2 off";
  out(kUartMcr, kMcrDtr | kMcrRts | kMcrOut2);
  EXPECT_TRUE(irq_requested());
  out(kUartMcr, kMcrDtr | kMcrRts);
  EXPECT_FALSE(irq_requested()) << "withdrawn when OUT2 goes off";
}

TEST_F(Uart, ReadingIirShowingTheTransmitterClearsItAndAnIerWriteRaisesItAgain) {
  install();
  out(kUartMcr, kMcrOut2);
  out(kUartIer, kIerTxEmpty);
  EXPECT_EQ(in(kUartIir), kIirTxEmpty);
  EXPECT_EQ(in(kUartIir), kIirNonePending);
  EXPECT_FALSE(irq_requested());
  out(kUartIer, 0);
  out(kUartIer, kIerTxEmpty);
  EXPECT_TRUE(irq_requested());
  EXPECT_EQ(in(kUartIir), kIirTxEmpty);
  out(kUartThr, 'x');  // sent at once; empty again, and the cause with it
  EXPECT_EQ(in(kUartIir), kIirTxEmpty);
}

TEST_F(Uart, CausesAreIdentifiedByPriority) {
  install();
  out(kUartMcr, kMcrOut2);
  in(kUartMsr);
  modem.lines.cts = false;
  modem.caller_sends("k");
  out(kUartIer, kIerReceivedData | kIerTxEmpty | kIerLineStatus | kIerModemStatus);
  EXPECT_EQ(in(kUartIir), kIirReceivedData);
  EXPECT_EQ(in(kUartRbr), 'k');
  EXPECT_EQ(in(kUartIir), kIirTxEmpty);
  EXPECT_EQ(in(kUartIir), kIirModemStatus);
  EXPECT_EQ(in(kUartMsr), kMsrDeltaCts | kMsrDsr | kMsrDcd);
  EXPECT_EQ(in(kUartIir), kIirNonePending);
}

TEST_F(Uart, TheFifoTakesSixteenAndTheRestWaitsOnTheLine) {
  install();
  out(kUartFcr, kFcrEnable | kFcrTrigger14);
  out(kUartIer, kIerReceivedData);
  std::string sent = "the caller typed twenty-six";
  modem.caller_sends(sent);
  in(kUartScr);
  EXPECT_EQ(modem.to_door.size(), sent.size() - 16);
  EXPECT_EQ(in(kUartIir)&0x0F, kIirReceivedData) << "at or above the trigger level";
  EXPECT_EQ(read_all(), sent) << "nothing is overrun or lost";
}

TEST_F(Uart, AByteThatFindsTheFifoFullForACharactersTimeIsAnOverrunAndIsKept) {
  install();
  out(kUartFcr, kFcrEnable | kFcrTrigger14);
  out(kUartIer, kIerReceivedData | kIerLineStatus);
  out(kUartMcr, kMcrOut2);
  const std::string sent = "seventeen bytes!!";
  modem.caller_sends(sent);
  in(kUartScr);
  EXPECT_EQ(in(kUartIir)&0x0F, kIirReceivedData) << "a burst at once is no overrun";
  machine.wiring.advance(900);  // at 9600 bps a character takes 1042 us
  in(kUartScr);
  EXPECT_EQ(in(kUartIir)&0x0F, kIirReceivedData);
  machine.wiring.advance(200);
  in(kUartScr);
  EXPECT_EQ(in(kUartIir)&0x0F, kIirLineStatus) << "above received data";
  EXPECT_TRUE(irq_requested());
  EXPECT_EQ(in(kUartLsr) & (kLsrErrors | kLsrDataReady), kLsrOverrun | kLsrDataReady);
  EXPECT_EQ(in(kUartLsr)&kLsrErrors, 0) << "reading the line status clears it";
  EXPECT_EQ(in(kUartIir)&0x0F, kIirReceivedData);
  EXPECT_EQ(read_all(), sent) << "the byte that overran waited for room";
}

TEST_F(Uart, ABreakFromTheLineShowsInTheLineStatusAndPutsNoByteInTheFifo) {
  install();
  out(kUartMcr, kMcrOut2);
  out(kUartIer, kIerReceivedData);
  modem.caller_sends_break();
  in(kUartScr);
  EXPECT_EQ(in(kUartIir), kIirNonePending) << "without its enable bit, no interrupt";
  out(kUartIer, kIerReceivedData | kIerLineStatus);
  EXPECT_EQ(in(kUartIir), kIirLineStatus);
  EXPECT_EQ(in(kUartLsr) & (kLsrErrors | kLsrDataReady), kLsrBreak);
  EXPECT_EQ(in(kUartIir), kIirNonePending);
}

// A line that counts its changes is looked at again only once the count moves, or while the
// last look left something on it: bytes beyond the FIFO, a second break, output without room.
TEST_F(Uart, ALineThatCountsItsChangesIsLookedAtOnlyWhenItMayHaveSomething) {
  modem.counts_changes = true;
  install();
  out(kUartFcr, kFcrEnable | kFcrTrigger14);
  out(kUartMcr, kMcrOut2);
  out(kUartIer, kIerReceivedData | kIerLineStatus);
  in(kUartScr);
  const int looks = modem.receives;
  for (int i = 0; i < 5; ++i) in(kUartScr);
  EXPECT_EQ(modem.receives, looks) << "nothing changed";

  modem.caller_sends_break();
  modem.caller_sends_break();
  in(kUartScr);
  in(kUartScr);
  EXPECT_EQ(modem.breaks, 0) << "the second break too";
  EXPECT_EQ(in(kUartLsr) & kLsrBreak, kLsrBreak);

  const std::string sent = "more than the sixteen a FIFO holds";
  modem.caller_sends(sent);
  in(kUartScr);
  machine.wiring.advance(1100);  // a character's time at 9600 bps with the FIFO full
  in(kUartScr);
  EXPECT_EQ(in(kUartLsr) & kLsrOverrun, kLsrOverrun) << "the full FIFO is still watched";
  EXPECT_EQ(read_all(), sent) << "the bytes the full FIFO left on the line";

  modem.room = 0;
  out(kUartThr, 'x');
  in(kUartScr);
  EXPECT_TRUE(modem.from_door.empty());
  modem.room = 1;
  modem.changed();
  in(kUartScr);
  EXPECT_EQ(modem.sent(), "x") << "room that opened";
}

TEST_F(Uart, BelowTheTriggerLevelTheFifoReportsItsTimeOut) {
  install();
  out(kUartFcr, kFcrEnable | kFcrTrigger14);
  out(kUartIer, kIerReceivedData);
  modem.caller_sends("ab");
  EXPECT_EQ(in(kUartIir)&0x0F, kIirReceivedData | kIirFifoTimeout);
  EXPECT_EQ(read_all(), "ab");
  EXPECT_EQ(in(kUartIir)&0x0F, kIirNonePending);
}

TEST_F(Uart, DeltaBitsAreSetOnlyOnARealChange) {
  install();
  EXPECT_EQ(in(kUartMsr), kMsrCts | kMsrDsr | kMsrDcd) << "the lines as found are no change";
  modem.lines.dcd = false;
  EXPECT_EQ(in(kUartMsr), kMsrDeltaDcd | kMsrCts | kMsrDsr);
  EXPECT_EQ(in(kUartMsr), kMsrCts | kMsrDsr) << "a read clears the deltas";
  modem.lines.dcd = true;
  modem.lines.dcd = false;  // on and off again between two looks: no change seen
  EXPECT_EQ(in(kUartMsr), kMsrCts | kMsrDsr);
  modem.lines.ri = true;
  EXPECT_EQ(in(kUartMsr), kMsrRing | kMsrCts | kMsrDsr) << "the ring's leading edge";
  modem.lines.ri = false;
  EXPECT_EQ(in(kUartMsr), kMsrRingEnded | kMsrCts | kMsrDsr) << "its trailing edge";
}

TEST_F(Uart, AModemLineChangeRaisesTheModemStatusInterrupt) {
  install();
  out(kUartMcr, kMcrOut2);
  out(kUartIer, kIerModemStatus);
  EXPECT_FALSE(irq_requested());
  modem.lines.cts = false;
  in(kUartScr);
  EXPECT_TRUE(irq_requested());
  EXPECT_EQ(in(kUartIir), kIirModemStatus);
  in(kUartMsr);
  EXPECT_EQ(in(kUartIir), kIirNonePending);
}

TEST_F(Uart, UartsSharingALineDriveItTogether) {
  testing_pc::ScriptedModem other;
  install();
  uart_install(0x3E8, kIrq, UartChip::i16550a, &other);
  out(kUartMcr, kMcrOut2);
  out(kUartIer, kIerTxEmpty);
  outb(0x3E8 + kUartMcr, kMcrOut2);
  outb(0x3E8 + kUartIer, kIerTxEmpty);
  in(kUartIir);  // the first one is served; the other still drives the line
  EXPECT_TRUE(irq_requested());
}

TEST_F(Uart, AStatusWaitWithNothingMovingIdlesUntilTheNextTick) {
  install();
  modem.room = 0;
  out(kUartThr, 'x');
  uint64_t ticks = timer_ticks();
  for (int i = 0; i < 100 && timer_ticks() == ticks; ++i) in(kUartLsr);
  EXPECT_GT(timer_ticks(), ticks) << "the clock moved on: the PC idled instead of spinning";
  ticks = timer_ticks();
  for (int i = 0; i < 100 && timer_ticks() == ticks; ++i) in(i % 2 ? kUartLsr : kUartMsr);
  EXPECT_GT(timer_ticks(), ticks) << "also when the wait reads two registers in turn";
  // Progress in between keeps it from idling.
  ticks = timer_ticks();
  modem.room = 1000;
  for (int i = 0; i < 20; ++i) {
    out(kUartThr, 'y');
    in(kUartLsr);
  }
  EXPECT_EQ(timer_ticks(), ticks);
}

// The timer's carrier watch reads the modem status once every few ticks: such reads never add up
// to a wait, so the routine is not held up by an idle.
TEST_F(Uart, StatusReadsATickApartNeverIdle) {
  install();
  uint64_t ticks = timer_ticks();
  for (int i = 0; i < 40; ++i) {
    idle();
    in(kUartMsr);
  }
  EXPECT_EQ(timer_ticks() - ticks, 40u) << "one tick an idle, none from the reads";
}

}  // namespace
