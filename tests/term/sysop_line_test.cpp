// The sysop's console of a remote run on a direct UART with a scripted modem behind it: the port
// page, the chat on both sides, the UART set up again after the shell, the alarm's bell to the
// caller, and the caller's byte forms of sysop keys, which never reach the sysop-key table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/io_bus.h"
#include "pc/uart.h"
#include "pc/wait.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_setup.h"
#include "serial/tick.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "support/scripted_modem.h"
#include "support/virtual_pc.h"
#include "term/keys.h"
#include "term/output.h"
#include "term/status.h"
#include "term/sysop.h"
#include "term/upcalls.h"

namespace {

using testing_pc::kSecond;
using testing_pc::screen_row;

constexpr uint16_t kCom1 = 0x3F8;

class SysopOnTheLine : public ::testing::Test {
 protected:
  testing_pc::VirtualPc machine;
  testing_pc::ScriptedModem modem;

  void open(pc::UartChip chip = pc::UartChip::i16550a) {
    testing_pc::reset_door_records();
    term_attach();
    door_state.display_on = 1;
    door_state.ansi_on = 1;
    door_state.drop_kind = PCBOARD_SYS;
    door_state.pcboard_image.assign(129, ' ');
    std::strcpy(door_state.node_text, "5");
    std::strcpy(door_state.connect_text, "14400");
    std::strcpy(door_state.dte_text, "38400");
    door_state.com_number = 1;
    pc::uart_install(kCom1, 4, chip, &modem);
    com_open(1);
    ASSERT_EQ(com_port.mode, PortMode::uart);
    ASSERT_EQ(com_port.port_open, 1);
  }
  void TearDown() override {
    door_state.must_end = 1;  // no drain of what a test left queued
    if (com_port.hooks_installed) com_close();
  }
  static void press(uint8_t scan) {
    testing_pc::type_scan(scan);
    door_get_key();
  }
  // Lets the UART routine move what waits, on the PC's clock.
  static void settle() {
    for (int i = 0; i < 20; ++i) pc::idle();
  }
};

TEST_F(SysopOnTheLine, PortPageShowsTheUartAndTheModemLines) {
  struct Case {
    pc::UartChip chip;
    pc::ModemInputs lines;
    std::string uart, row24_lines, row25_lines;
  } cases[] = {
      {pc::UartChip::i16550a,
       {true, true, true, false},
       "16550A FIFO enabled",
       " CTS: 1 DCD: 1",
       " DSR: 1 DTR: 1"},
      {pc::UartChip::i8250,
       {true, false, false, false},
       "8250/16450",
       " CTS: 0 DCD: 1",
       " DSR: 0 DTR: 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uart);
    modem.lines = pc::ModemInputs{true, true, true, false};
    open(c.chip);
    modem.lines = c.lines;  // the modem's lines change after the set-up
    status_state.page = STATUS_HELP;
    press(SCAN_ALT_H);
    EXPECT_EQ(screen_row(25).substr(19, 30), (" Uart   : " + c.uart).append(30, ' ').substr(0, 30));
    EXPECT_EQ(screen_row(24).substr(49, 14), c.row24_lines);
    EXPECT_EQ(screen_row(25).substr(49, 14), c.row25_lines);
    EXPECT_EQ(screen_row(25).substr(2, 16), " Carrier : 14400");
    door_state.must_end = 1;
    com_close();
  }
}

TEST_F(SysopOnTheLine, ChatEchoesOnBothScreens) {
  open();
  settle();
  size_t mark = modem.sent().size();
  machine.wiring.at(machine.wiring.now() + kSecond, [this] { modem.caller_sends("hi\r"); });
  machine.wiring.at(machine.wiring.now() + 2 * kSecond, [] { testing_pc::type_text("yo\r"); });
  machine.wiring.at(machine.wiring.now() + 3 * kSecond, [] { testing_pc::type_char(27); });
  press(SCAN_F10);
  settle();
  std::string sent = modem.sent_since(mark);
  EXPECT_NE(sent.find("\x1b[2JPress (ESC) to end chat mode. Sysop chat active. \r\n"),
            std::string::npos);
  // The caller sees its own keys and the sysop's, each carriage return with its line feed.
  EXPECT_NE(sent.find("hi\r\nyo\r\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\x1b[2J\r\nSysop chat ended. "), std::string::npos) << sent;
}

TEST_F(SysopOnTheLine, ShellSetsTheUartUpAgainAndDrawsTheCallerPage) {
  open();
  pc::dos_setenv("COMSPEC", "/bin/sh");
  machine.wiring.program = [](const std::string&) {
    // The program leaves the UART with its interrupts off and the modem lines down.
    pc::outb(kCom1 + 1, 0);
    pc::outb(kCom1 + 4, 0);
    return 0;
  };
  uint8_t ier = pc::inb(kCom1 + 1), mcr = pc::inb(kCom1 + 4);
  press(SCAN_F5);
  EXPECT_EQ(pc::inb(kCom1 + 1), ier);
  EXPECT_EQ(pc::inb(kCom1 + 4), mcr);
  EXPECT_EQ(screen_row(24).substr(0, 10), "5 (14400) ");
  settle();
  EXPECT_NE(modem.sent().find("Sysop has returned. Thanks for waiting. "), std::string::npos);
  // The caller's bytes come in again through the UART's interrupt.
  modem.caller_sends("k");
  settle();
  EXPECT_EQ(door_get_key(), 'k');
}

// While the shell runs the PC stands still: what was queued for the caller before must be out
// by then, and a line that takes nothing holds the shell's start only for a moment.
TEST_F(SysopOnTheLine, WhatWasSentBeforeTheShellIsOutWhenItStarts) {
  open();
  pc::dos_setenv("COMSPEC", "/bin/sh");
  const std::string screen(1500, '#');
  std::string out_at_start;
  int64_t started_at = 0;
  machine.wiring.program = [&](const std::string&) {
    out_at_start = modem.sent();
    started_at = machine.wiring.now();
    return 0;
  };
  door_puts(screen.c_str());
  press(SCAN_F5);
  EXPECT_NE(out_at_start.find(screen + "\r\nSysop has exited to DOS, please standby ...\r\n"),
            std::string::npos)
      << out_at_start.size() << " bytes out when the shell started";

  modem.room = 0;  // the caller takes nothing more
  door_puts(screen.c_str());
  int64_t pressed_at = machine.wiring.now();
  press(SCAN_F5);
  EXPECT_GT(started_at, pressed_at);
  EXPECT_LE(started_at - pressed_at, 3 * kSecond);
}

TEST_F(SysopOnTheLine, AlarmRingsTheCallersBell) {
  open();
  settle();
  size_t mark = modem.sent().size();
  alarm_beep();
  settle();
  EXPECT_EQ(modem.sent_since(mark), "\a");
}

TEST_F(SysopOnTheLine, NoByteSequenceFromTheCallerReachesTheSysopKeyTable) {
  open();
  pc::dos_setenv("COMSPEC", "/bin/sh");
  bool shell = false;
  machine.wiring.program = [&](const std::string&) {
    shell = true;
    return 0;
  };
  // F5, F8 and Alt-X as terminals send them: ANSI sequences, two-byte PC codes, Esc and a letter.
  modem.caller_sends("\x1b[15~\x1b[19~\x1bx");
  modem.caller_sends(std::string("\0\x3F\0\x42\0\x2D", 6));
  settle();
  std::string keys;
  for (int i = 0; i < 30; ++i) {
    uint16_t key = door_get_key();
    if (key) keys += key == 13 ? std::string("<13>") : std::string(1, static_cast<char>(key));
  }
  EXPECT_EQ(keys, "\x1b[15~\x1b[19~\x1bx<13><13><13>");
  EXPECT_FALSE(shell);
  EXPECT_EQ(door_state.must_end, 0);
  EXPECT_EQ(door_state.pcboard_image[8], ' ');
  EXPECT_EQ(status_state.last_sysop_key, FLAG_KEY_OTHER);
}

}  // namespace
