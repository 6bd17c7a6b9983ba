// The UART routine and its rings against a scripted modem: the receive ring's RTS watermark,
// XOFF, CTS, Ctrl-K, line errors, the transmit ring's last cell, and the line status.
#include <gtest/gtest.h>

#include <string>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/pic.h"
#include "pc/uart.h"
#include "serial/com_io.h"
#include "serial/com_isr.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_queue.h"
#include "serial/com_setup.h"
#include "serial/tick.h"
#include "serial_fixture.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "term/upcalls.h"

namespace serial_test {
namespace {

using testing_pc::kSecond;

class Queues : public SerialTest {
 protected:
  void SetUp() override {
    install_uart();
    open();
    ASSERT_EQ(com_port.mode, PortMode::uart);
  }
  // Empties the receive ring through the door's own calls, so the count falls and RTS may come on
  // again as a side effect. A second call returns just what arrived since.
  std::string received() {
    std::string got;
    while (com_byte_ready()) got += static_cast<char>(com_get_byte());
    return got;
  }
  // The transmit ring as if this much had been queued with the transmitter idle.
  void ring_at(uint16_t read_index, uint16_t count, char fill = 'w') {
    // A fresh queue, so that no cell outside the filled stretch holds a byte of an earlier step.
    // Nothing here starts the transmitter: the bytes lie there until a send or a kick.
    tx_queue = TxQueue{};
    tx_queue.read_index = read_index;
    tx_queue.count = count;
    // The writer stands one past the last filled cell, modulo the ring: from 2046 with 1 byte it
    // is 2047, and one more byte would take it to 0.
    tx_queue.write_index = static_cast<uint16_t>((read_index + count) & kTxMask);
    for (uint16_t i = 0; i < count; ++i) tx_queue.cells[(read_index + i) & kTxMask] = fill;
  }
};

TEST_F(Queues, BytesFromTheCallerReachTheRingAndCountAsActivity) {
  // Set to something other than zero, or the zeros expected below would prove nothing.
  tick_state.idle_minutes = 3;
  tick_state.idle_seconds = 20;
  modem.caller_sends("hello, door");
  pump();
  EXPECT_EQ(received(), "hello, door");
  EXPECT_EQ(tick_state.idle_minutes, 0);
  EXPECT_EQ(tick_state.idle_seconds, 0);
}

TEST_F(Queues, ACallerNobodyReadsFillsNinetySixCellsThenRtsGoesOff) {
  std::string sent;
  // Codes 33 to 122, all printable: an XOFF or a Ctrl-K among them would be acted on by the
  // receive side instead of stored, and the count would be off.
  for (int i = 0; i < 100; ++i) sent += static_cast<char>('!' + i % 90);
  modem.caller_sends(sent);
  pump(40);
  // The modem has handed over all 100, so the loss is at the ring and not a sender still holding
  // bytes back.
  EXPECT_TRUE(modem.to_door.empty());
  EXPECT_EQ(rx_queue.count, 96) << "the last 4 are discarded";
  EXPECT_EQ(com_port.rts_lowered, 1);
  EXPECT_FALSE(modem.rts);
  EXPECT_TRUE(modem.dtr);

  // 31 reads leave 96 - 31 = 65, one above the mark; the 32nd read brings the count to 64 and RTS
  // back.
  for (int i = 0; i < 31; ++i) EXPECT_EQ(com_get_byte(), sent[i]);
  EXPECT_FALSE(modem.rts) << "65 still waiting";
  EXPECT_EQ(com_get_byte(), sent[31]);
  EXPECT_TRUE(modem.rts) << "down to 64: RTS on again";
  // What is left is bytes 32 to 95; bytes 96 to 99 came after RTS went off and are gone.
  EXPECT_EQ(received(), sent.substr(32, 64));
}

TEST_F(Queues, XoffHoldsOutputAndTheNextLetterReleasesIt) {
  modem.caller_sends("\x13");
  pump();
  EXPECT_EQ(com_port.xoff_held, 1);
  com_send_string("held back");
  pump();
  EXPECT_EQ(modem.sent(), "");
  EXPECT_EQ(com_tx_pending(), 9);

  modem.caller_sends("A");
  pump();
  EXPECT_EQ(modem.sent(), "held back");
  EXPECT_EQ(com_port.xoff_held, 0);
  EXPECT_EQ(rx_queue.count, 0) << "neither the XOFF nor the letter is stored";
  modem.caller_sends("b");
  pump();
  EXPECT_EQ(received(), "b");
}

TEST_F(Queues, CtsHoldsOutputAndItsRiseEndsAnXoffHoldSwallowingTheNextByte) {
  modem.caller_sends("\x13");
  pump();
  // Two holds at once: the XOFF from the caller and now CTS. The status call reports the CTS one,
  // as result 1 with tx_blocked set.
  modem.lines.cts = false;
  pump();
  com_send_string("later");
  pump();
  EXPECT_EQ(modem.sent(), "");
  EXPECT_EQ(com_line_status(), 1);
  EXPECT_EQ(com_port.tx_blocked, 1);

  modem.lines.cts = true;
  pump();
  EXPECT_EQ(modem.sent(), "later") << "the rise of CTS restarts output and ends the XOFF hold";
  EXPECT_EQ(com_port.xoff_held, 0);
  // xoff_held is already 0 here, yet Q is still taken as the releasing byte. The swallowing
  // therefore outlives the hold itself, and R is the first byte stored.
  modem.caller_sends("QR");
  pump();
  EXPECT_EQ(received(), "R") << "the byte meant to end the hold is swallowed";
}

TEST_F(Queues, CtrlKIsNotedAndNeverStored) {
  modem.caller_sends("\x0B");
  pump();
  EXPECT_EQ(com_port.ctrl_k_received, 1);
  EXPECT_EQ(rx_queue.count, 0);
  modem.caller_sends("x");
  pump();
  EXPECT_EQ(com_port.ctrl_k_received, 0) << "the next byte clears it";
  EXPECT_EQ(received(), "x");

  modem.caller_sends("\x0B");
  pump();
  com_send_string("");
  EXPECT_EQ(com_port.ctrl_k_received, 0) << "and so does the end of every string sent";
}

TEST_F(Queues, AReceivedNulIsStoredAndLooksLikeAnEmptyRing) {
  // Built by count, since a NUL inside a plain literal would end the string before it.
  modem.caller_sends(std::string(1, '\0'));
  pump();
  EXPECT_EQ(com_byte_ready(), 1);
  // The value 0 stands for both a NUL and an empty ring; com_byte_ready, asked first, is what
  // tells them apart.
  EXPECT_EQ(com_get_byte(), 0);
  EXPECT_EQ(com_byte_ready(), 0);
  EXPECT_EQ(com_get_byte(), 0);
}

TEST_F(Queues, LineStatusFromCtsDcdAndTheCarrierWatch) {
  // tx_blocked follows CTS alone. The result is 3 when DCD is off and either the watch is on or
  // CTS is off too, 1 when just CTS is off, else 0. So a lost DCD goes unreported with the watch
  // off, as long as CTS is on.
  struct Case {
    bool cts, dcd, watch;
    uint16_t result, tx_blocked;
  } cases[] = {
      {true, true, true, 0, 0},    {true, false, true, 3, 0},  {true, false, false, 0, 0},
      {false, true, true, 1, 1},   {false, true, false, 1, 1}, {false, false, true, 3, 1},
      {false, false, false, 3, 1},
  };
  for (const Case& c : cases) {
    modem.lines.cts = c.cts;
    modem.lines.dcd = c.dcd;
    modem.lines.dsr = c.watch;  // any pattern: read back as it is
    com_port.carrier_watch = c.watch;
    // Cleared before each call, so the 1 expected below must come from com_line_status itself.
    com_port.dtr_on = 0;
    EXPECT_EQ(com_line_status(), c.result) << c.cts << c.dcd << c.watch;
    EXPECT_EQ(com_port.tx_blocked, c.tx_blocked) << c.cts << c.dcd << c.watch;
    EXPECT_EQ(com_port.dcd, c.dcd ? 1 : 0);
    EXPECT_EQ(com_port.dsr, c.watch ? 1 : 0);
    EXPECT_EQ(com_port.dtr_on, 1);
    EXPECT_TRUE(modem.dtr && modem.rts) << "DTR and RTS are driven on";
  }
}

TEST_F(Queues, LineErrorsAreReadAwayAndEveryByteStillArrives) {
  // An overrun: the caller's bytes come while interrupts stay off for a character's time.
  const std::string typed = "twenty bytes arrived";
  // With interrupts off the routine cannot empty the UART, so the bytes pile up there. The
  // assertion before sti makes sure a line error is really pending when the routine gets its turn.
  pc::cli();
  modem.caller_sends(typed);
  pump();
  machine.wiring.advance(2000);
  pump();
  ASSERT_EQ(uart_in(pc::kUartIir) & 0x0F, pc::kIirLineStatus);
  pc::sti();
  // IIR is read before LSR on purpose: reading LSR clears the error cause, which would hide a
  // routine that had left it standing.
  EXPECT_EQ(uart_in(pc::kUartIir) & 0x0F, pc::kIirNonePending);
  EXPECT_EQ(uart_in(pc::kUartLsr) & pc::kLsrErrors, 0);
  EXPECT_EQ(received(), typed);

  // A break: read away, nothing stored, and the bytes after it arrive as usual.
  modem.caller_sends_break();
  pump();
  EXPECT_EQ(uart_in(pc::kUartIir) & 0x0F, pc::kIirNonePending);
  modem.caller_sends("ok");
  pump();
  EXPECT_EQ(received(), "ok");
}

TEST_F(Queues, TheInterruptEndsOnEveryEntryAlsoWithNothingPending) {
  pump();
  pc::pic_raise(kCom1Irq);
  // The routine is called by hand below, so the acknowledge is done by hand too. IRQ 4 gives
  // vector 8 + 4 = 0Ch and in-service bit 1 << 4 = 10h, which stays set until the end of
  // interrupt.
  ASSERT_EQ(pc::pic_acknowledge(), 0x0C);
  ASSERT_TRUE(pc::pic_in_service(0) & 0x10);
  pc::outb(kCom1 + pc::kUartIer, 0);  // as if something had left it off
  pc::cli();
  pc::Regs regs;
  com_isr(regs);
  pc::sti();
  EXPECT_EQ(pc::pic_in_service(0) & 0x10, 0);
  EXPECT_EQ(uart_in(pc::kUartIer), com_port.ier_shadow);
  // Bits 0, 2 and 3: received data, line status and modem status. Bit 1, transmitter empty, is off
  // with nothing to send.
  EXPECT_EQ(com_port.ier_shadow, 0x0D);
}

TEST_F(Queues, TheLastCellRefusesWhileOutputWaitsAndTheStringIsRetried) {
  // One byte waits in cell 2046 with the transmitter idle; the writer stands at cell 2047.
  ring_at(2046, 1);
  com_send_byte('x');
  pump();
  EXPECT_EQ(com_port.tx_full_count, 1);
  EXPECT_EQ(modem.sent(), "w") << "the refusal kicked the transmitter; the byte was dropped";
  EXPECT_EQ(tx_queue.write_index, 2047);

  // The first half drained the ring, so the same position is set up again for the string.
  ring_at(2046, 1);
  modem.from_door.clear();
  // x is refused once, w leaves, and the retry finds the ring empty: x goes to cell 2047, y to 0
  // and z to 1. The successful retry also brings tx_full_count back to 0.
  com_send_string("xyz");
  pump();
  EXPECT_EQ(modem.sent(), "wxyz") << "the same byte again once the ring drained";
  EXPECT_EQ(tx_queue.cells[2047], 'x');
  EXPECT_EQ(tx_queue.write_index, 2) << "the writer wrapped to cell 0";
  EXPECT_EQ(com_port.tx_full_count, 0);
}

TEST_F(Queues, WithTheFullRingWaitingASingleByteIsDropped) {
  // 2047 bytes in 2048 cells count as full: the writer is at the last cell, which is refused while
  // output waits.
  ring_at(0, 2047);
  com_port.xoff_held = 1;  // nothing leaves meanwhile
  EXPECT_EQ(com_tx_free(), 0);
  com_send_byte('x');
  EXPECT_EQ(tx_queue.count, 2047);
  EXPECT_EQ(tx_queue.write_index, 2047);
  EXPECT_NE(tx_queue.cells[2047], 'x');
}

TEST_F(Queues, AStringHeldByXoffWaitsInStepsAndGoesOnWhenReleased) {
  modem.caller_sends("\x13");
  pump();
  ring_at(2046, 1);
  // Nobody pumps during com_send_string, so this release can arrive only if the wait inside it
  // lets the virtual clock run.
  machine.wiring.after(kSecond, [&] { modem.caller_sends("\x11"); });
  const double start = seconds();
  com_send_string("after");
  EXPECT_EQ(modem.sent(), "wafter");
  EXPECT_GE(seconds() - start, 1.0);
  EXPECT_LT(seconds() - start, 1.5) << "waits of 200 ms, each with a key poll";
}

TEST_F(Queues, ACarrierLostWhileAStringWaitsEndsTheRunAsALostCarrier) {
  modem.caller_sends("\x13");
  pump();
  ring_at(2046, 1);
  // The XOFF is not lifted in this test, so the loss of carrier is the one thing that can end the
  // wait. Even the w queued before stays unsent.
  machine.wiring.after(kSecond / 2, [&] { modem.lines.dcd = false; });
  com_send_string("never");
  EXPECT_EQ(door_state.must_end, 1);
  EXPECT_EQ(com_port.carrier_lost, 1);
  EXPECT_EQ(com_port.tx_blocked, 1);
  EXPECT_EQ(door_state.exit_reason, EXIT_CARRIER_LOST);
  EXPECT_EQ(modem.sent(), "");
}

TEST_F(Queues, AStringHeldByCtsWaitsWithoutSpinning) {
  modem.lines.cts = false;
  pump();
  ring_at(2046, 1);
  // ring_at starts nothing, so the transmitter is kicked by hand; with CTS off, w stays queued and
  // the string has to wait behind it.
  com_kick_transmitter();
  machine.wiring.after(3 * kSecond, [&] { modem.lines.cts = true; });
  com_send_string("go");
  EXPECT_EQ(modem.sent(), "wgo");
  EXPECT_GE(seconds(), 3.0) << "the clock moved: the wait idled";
}

TEST(QueuesWithoutAUart, APortSettingNamingNoUartDoesNotSpinWhenOutputPilesUp) {
  // Without the fixture the test sets up its own machine, door records and terminal, and must
  // close the port itself while the machine still exists.
  testing_pc::VirtualPc machine;
  testing_pc::reset_door_records();
  term_attach();
  door_state.local_mode = 0;
  ASSERT_EQ(com_parse_port_setting("", "PORT:2E0:5"), DOOR_OPEN_OK);  // nothing answers there
  com_open(0);
  ASSERT_EQ(com_port.port_open, 1) << "floating lines read as a carrier";
  // The way out of the wait: no byte can leave, so the string would otherwise wait without end.
  machine.wiring.after(10 * kSecond, [] { door_state.must_end = 1; });
  // More than the 2047 bytes the ring can hold, so the string is bound to run into the full ring.
  const std::string output(3000, '.');
  com_send_string(output.c_str());
  EXPECT_GE(machine.wiring.now(), 10 * kSecond) << "the wait idled until the run had to end";
  com_close();
}

}  // namespace
}  // namespace serial_test
