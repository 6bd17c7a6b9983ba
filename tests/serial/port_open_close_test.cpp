// Opening the port on a UART and closing it again: the standard ports, the UART and controller
// set-up, a missing carrier, a run with no usable port, and the close that puts every register,
// mask and vector back.
#include <gtest/gtest.h>

#include <string>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/pic.h"
#include "pc/uart.h"
#include "serial/com_io.h"
#include "serial/com_isr.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_setup.h"
#include "serial/com_uart_init.h"
#include "serial/tick.h"
#include "serial_fixture.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "term/upcalls.h"

namespace serial_test {
namespace {

using pc::inb;
using pc::outb;

class PortOpen : public SerialTest {
 protected:
  // A fresh PC and records, as for a new run.
  void fresh() {
    pc::power_on(machine.wiring);
    testing_pc::reset_door_records();
    term_attach();
    door_state.local_mode = 0;
    door_state.display_on = 1;
    modem = TimedModem{};
  }
};

TEST_F(PortOpen, TheComNumberPicksAStandardPort) {
  struct Case {
    int16_t com;
    uint16_t base;
    uint16_t irq;
    uint8_t vector, eoi, mask_bit;
  } cases[] = {
      {1, 0x3F8, 4, 0x0C, 0x64, 0x10},
      {2, 0x2F8, 3, 0x0B, 0x63, 0x08},
      {3, 0x3E8, 4, 0x0C, 0x64, 0x10},
      {4, 0x2E8, 3, 0x0B, 0x63, 0x08},
  };
  for (const Case& c : cases) {
    fresh();
    install_uart(pc::UartChip::i16550a, c.base, c.irq);
    open(c.com);
    EXPECT_EQ(com_port.port_open, 1) << c.com;
    EXPECT_EQ(com_port.mode, PortMode::uart) << c.com;
    EXPECT_EQ(com_port.uart_base, c.base) << c.com;
    EXPECT_EQ(com_port.irq, c.irq) << c.com;
    EXPECT_EQ(com_port.vector, c.vector) << c.com;
    EXPECT_EQ(com_port.eoi_command, c.eoi) << c.com;
    EXPECT_EQ(com_port.pic_mask_bit, c.mask_bit) << c.com;
    EXPECT_EQ(pc::get_vector(c.vector), &com_isr) << c.com;
    EXPECT_EQ(pc::pic_mask(0) & c.mask_bit, 0) << c.com << ": the line is unmasked";
    com_close();
  }
}

TEST_F(PortOpen, TheUartIsSetUpAsTheInterruptRoutineExpectsIt) {
  install_uart();
  open();
  EXPECT_EQ(uart_in(pc::kUartIer), 0x0D);
  EXPECT_EQ(com_port.ier_shadow, 0x0D);
  EXPECT_EQ(uart_in(pc::kUartMcr), 0x0B);
  EXPECT_TRUE(modem.dtr && modem.rts);
  EXPECT_EQ(com_port.dtr_on, 1);
  EXPECT_EQ(com_port.saved_mcr, 0x0B) << "as found after DTR was raised";
  EXPECT_EQ(com_port.hooks_installed, 1);
  modem.caller_sends("first");
  pump();
  std::string got;
  while (com_byte_ready()) got += static_cast<char>(com_get_byte());
  EXPECT_EQ(got, "first");
  EXPECT_EQ(pc::pic_in_service(0), 0) << "every interrupt was ended";
}

TEST_F(PortOpen, OnlyAWorkingFifoGivesBurstsOf15) {
  struct Case {
    pc::UartChip chip;
    uint16_t burst;
  } cases[] = {{pc::UartChip::i16550a, 15}, {pc::UartChip::i16450, 1}, {pc::UartChip::i8250, 1}};
  for (const Case& c : cases) {
    fresh();
    install_uart(c.chip);
    open();
    EXPECT_EQ(com_port.tx_burst, c.burst);
    // Output leaves all the same.
    com_send_string("sixteen bytes ok");
    pump(40);
    EXPECT_EQ(modem.sent(), "sixteen bytes ok");
    com_close();
  }
}

TEST_F(PortOpen, WithoutACarrierTheRunEndsAndNoUartRoutineIsInstalled) {
  install_uart();
  modem.lines.dcd = false;
  const pc::Vector before = pc::get_vector(0x0C);
  const uint8_t mask = pc::pic_mask(0);
  open();
  EXPECT_EQ(door_state.must_end, 1);
  EXPECT_EQ(com_port.carrier_lost, 1);
  EXPECT_EQ(com_port.port_open, 0);
  EXPECT_FALSE(modem.dtr) << "DTR lowered";
  EXPECT_EQ(com_port.dtr_on, 0);
  EXPECT_EQ(pc::get_vector(0x0C), before);
  EXPECT_EQ(pc::pic_mask(0), mask);
  EXPECT_EQ(com_port.hooks_installed, 1) << "so that the close runs normally";
  com_send_string("nobody");
  pump();
  EXPECT_EQ(modem.sent(), "");
}

TEST_F(PortOpen, AComNumberOutsideOneToFourUsesNoPortAndWatchesNoCarrier) {
  for (int16_t com : {0, 5}) {
    fresh();
    install_uart();
    open(com);
    EXPECT_EQ(com_port.port_open, 0);
    EXPECT_EQ(com_port.mode, PortMode::none);
    EXPECT_EQ(com_port.hooks_installed, 1);
    com_send_string("dropped");
    com_send_byte('x');
    com_send_raw(7);
    EXPECT_EQ(com_line_status(), 0);
    run_ticks(200);
    EXPECT_EQ(tick_state.carrier_misses, 0);
    EXPECT_EQ(door_state.must_end, 0) << "no carrier watch reading port 6";
    EXPECT_EQ(modem.opens, 0) << "the UART was never touched";
    com_close();
  }
}

TEST_F(PortOpen, ALocalRunTouchesNoPort) {
  install_uart();
  door_state.local_mode = 1;
  open();
  run_ticks(50);
  com_send_string("local");
  com_close();
  EXPECT_EQ(modem.opens, 0);
}

TEST_F(PortOpen, CloseRestoresEveryRegisterMaskAndVector) {
  install_uart();
  outb(kCom1 + pc::kUartLcr, 0x03);  // the BBS left 8N1
  const uint8_t mask = pc::pic_mask(0);
  pc::Vector before[5] = {pc::get_vector(0x08), pc::get_vector(0x10), pc::get_vector(0x21),
                          pc::get_vector(0x23), pc::get_vector(0x0C)};
  open();
  ASSERT_EQ(com_port.port_open, 1);
  outb(0x21, inb(0x21) | 0x80);  // another line masked during the run stays so
  com_send_string("bye");
  com_close();

  EXPECT_EQ(modem.sent(), "bye") << "drained first";
  EXPECT_EQ(uart_in(pc::kUartIer), 0);
  EXPECT_EQ(uart_in(pc::kUartLcr), 0x03);
  EXPECT_EQ(uart_in(pc::kUartMcr), 0x0B);
  EXPECT_TRUE(modem.dtr) << "the line is left up for the BBS";
  EXPECT_EQ(uart_in(pc::kUartIir) & 0xC0, 0) << "FIFO off";
  EXPECT_EQ(pc::pic_mask(0), mask | 0x80);
  EXPECT_EQ(pc::get_vector(0x08), before[0]);
  EXPECT_EQ(pc::get_vector(0x10), before[1]);
  EXPECT_EQ(pc::get_vector(0x21), before[2]);
  EXPECT_EQ(pc::get_vector(0x23), before[3]);
  EXPECT_EQ(pc::get_vector(0x0C), before[4]);
  EXPECT_EQ(com_port.port_open, 0);
  EXPECT_EQ(com_port.hooks_installed, 0);
}

TEST_F(PortOpen, AfterALostCarrierCloseLeavesRtsOff) {
  install_uart();
  open();
  com_port.carrier_lost = 1;
  com_close();
  EXPECT_EQ(uart_in(pc::kUartMcr), 0x09);
  EXPECT_TRUE(modem.dtr);
  EXPECT_FALSE(modem.rts);
}

TEST_F(PortOpen, ALineOnTheSlaveControllerIsOpenedAndClosedThroughTheCascade) {
  install_uart(pc::UartChip::i16550a, 0x2F8, 11);
  outb(0x21, 0xFC);  // the BIOS left the cascade line masked
  const uint8_t slave_mask = pc::pic_mask(1);
  const pc::Vector before = pc::get_vector(0x73);
  ASSERT_EQ(com_parse_port_setting("", "PORT:2F8:11"), DOOR_OPEN_OK);
  open(2);
  ASSERT_EQ(com_port.port_open, 1);
  EXPECT_EQ(pc::get_vector(0x73), &com_isr);
  EXPECT_EQ(pc::pic_mask(1) & 0x08, 0);
  EXPECT_EQ(pc::pic_mask(0) & 0x04, 0) << "the cascade opened";

  modem.caller_sends("up");
  pump();
  EXPECT_EQ(com_get_byte(), 'u');
  EXPECT_EQ(com_get_byte(), 'p');
  EXPECT_EQ(pc::pic_in_service(0), 0) << "the cascade line ended";
  EXPECT_EQ(pc::pic_in_service(1), 0);

  com_close();
  EXPECT_EQ(pc::pic_mask(1), slave_mask);
  EXPECT_EQ(pc::pic_mask(0), 0xFC);
  EXPECT_EQ(pc::get_vector(0x73), before);
}

TEST_F(PortOpen, TheUartIsReinitialisedAsAfterTheDosShell) {
  install_uart();
  open();
  outb(kCom1 + pc::kUartIer, 0);
  outb(kCom1 + pc::kUartMcr, 0);
  pc::cli();
  com_reinit_uart();
  pc::sti();
  EXPECT_EQ(uart_in(pc::kUartIer), 0x0D);
  EXPECT_EQ(uart_in(pc::kUartMcr), 0x0B);
  modem.caller_sends("k");
  pump();
  EXPECT_EQ(com_get_byte(), 'k');
}

TEST_F(PortOpen, CtrlBreakEndsTheRunThroughTheSharedFlag) {
  install_uart();
  open();
  pc::Regs regs;
  pc::int86(0x23, regs);
  EXPECT_EQ(door_state.must_end, 1);
}

}  // namespace
}  // namespace serial_test
