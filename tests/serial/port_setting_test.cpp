// The PORT setting: its three forms, where it is looked for, every way it is refused, and the
// PC's cards set by it as the door reads it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/uart_jumpers.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "serial/com_io.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_setup.h"
#include "serial_fixture.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "term/upcalls.h"

namespace serial_test {
namespace {

class PortSetting : public SerialTest {
 protected:
  void fresh() {
    testing_pc::reset_door_records();
    door_state.local_mode = 0;
  }
};

TEST_F(PortSetting, UartFormsGiveTheAddressAndTheLinesValues) {
  struct Case {
    const char* text;
    uint16_t base, irq;
    uint8_t vector, eoi, mask_bit;
  } cases[] = {
      {"PORT:3F8:4", 0x3F8, 4, 0x0C, 0x64, 0x10},  // exactly COM1
      {"port:2e8:5", 0x2E8, 5, 0x0D, 0x65, 0x20},
      {"PORT:2F8:7", 0x2F8, 7, 0x0F, 0x67, 0x80},    // the master's last line
      {"PORT:2F8:8", 0x2F8, 8, 0x70, 0x60, 0x01},    // the slave's first
      {"PORT:2F8:10", 0x2F8, 10, 0x72, 0x62, 0x04},  // the slave controller
      {"PORT:3E8:15", 0x3E8, 15, 0x77, 0x67, 0x80},
      {"PORT:3E8:0", 0x3E8, 0, 0x08, 0x60, 0x01},
      {"PORT:12345:7", 0x1234, 7, 0x0F, 0x67, 0x80},        // only 4 address characters count
      {"PORT:2F8:3 and more", 0x2F8, 3, 0x0B, 0x63, 0x08},  // a line of 2 characters at most
      {"PORT:2F8:1x", 0x2F8, 1, 0x09, 0x61, 0x02},
  };
  for (const Case& c : cases) {
    fresh();
    EXPECT_EQ(com_parse_port_setting("", c.text), DOOR_OPEN_OK) << c.text;
    EXPECT_EQ(com_port.uart_base, c.base) << c.text;
    EXPECT_EQ(com_port.irq, c.irq) << c.text;
    EXPECT_EQ(com_port.vector, c.vector) << c.text;
    EXPECT_EQ(com_port.eoi_command, c.eoi) << c.text;
    EXPECT_EQ(com_port.pic_mask_bit, c.mask_bit) << c.text;
    EXPECT_EQ(com_port.port_given, 1) << c.text;
    EXPECT_EQ(com_port.mode, PortMode::none) << c.text << ": uart once the carrier is found";
    EXPECT_EQ(door_state.local_mode, 0) << c.text;
  }
}

TEST_F(PortSetting, MalformedSettingsAreRefusedAndMakeTheRunLocal) {
  const char* cases[] = {
      "PORT:3F8",
      "PORT:3F8:4:0",
      "PORT:3F8:16",
      "PORT:3F8:99",
      "PORT:3F8      :4",  // the second colon is past the 12th character
      // Where no card can sit: the system board's own ports.
      "PORT:0:4",
      "PORT:20:4",
      "PORT:EF:4",
      // Not numbers: read as 0 they would put the UART routine on the timer's line.
      "PORT:3G8:4",
      "PORT::4",
      "PORT:3F8:",
      "PORT:3F8:x",
      "XPORT:3F8:4",
      // Two colons, but none after the address: no line field at all.
      "::PORTxxxxxxxxx",
      // A driver port must be a digit; a FOSSIL's count from 1.
      "PORT:F:",
      "PORT:F:x",
      "PORT:F:0",
      "PORT:D:",
      "PORT:D:*",
  };
  RecordingDriver driver;
  for (const char* text : cases) {
    fresh();
    EXPECT_EQ(com_parse_port_setting("", text), DOOR_OPEN_PORT_SYNTAX) << text;
    EXPECT_EQ(door_state.local_mode, 1) << text;
    EXPECT_EQ(com_port.port_given, 0) << text;
  }
  EXPECT_TRUE(driver.calls.empty()) << "no driver is asked about a malformed setting";
}

TEST_F(PortSetting, TheSettingIsLookedForInTheFirstTextThenTheSecond) {
  fresh();
  EXPECT_EQ(com_parse_port_setting("PORT:3F8:4", "PORT:2F8:3"), DOOR_OPEN_OK);
  EXPECT_EQ(com_port.uart_base, 0x3F8);
  fresh();
  EXPECT_EQ(com_parse_port_setting("nothing here", "x port:2F8:3"), DOOR_OPEN_PORT_SYNTAX)
      << "found anywhere, but the fields are taken by position";
  fresh();
  EXPECT_EQ(com_parse_port_setting("", "PORT:2F8:3"), DOOR_OPEN_OK);
  EXPECT_EQ(com_port.uart_base, 0x2F8);

  // Without PORT in the first 15 characters of either text nothing changes.
  for (auto [first, second] : std::vector<std::pair<const char*, const char*>>{
           {"", ""}, {nullptr, nullptr}, {"COM1", "38400"}, {"", "0123456789ABPORT:3F8:4"}}) {
    fresh();
    EXPECT_EQ(com_parse_port_setting(first, second), DOOR_OPEN_OK);
    EXPECT_EQ(com_port.port_given, 0);
    EXPECT_EQ(com_port.uart_base, 0);
    EXPECT_EQ(door_state.local_mode, 0);
  }
}

TEST_F(PortSetting, FossilFormAsksTheDriverForPortNMinusOne) {
  RecordingDriver driver;
  driver.answer = answer_as_fossil;
  EXPECT_EQ(com_parse_port_setting("", "PORT:F:2"), DOOR_OPEN_OK);
  EXPECT_EQ(driver.take(), (std::vector<DriverCall>{{0x1C00, 1}}));
  EXPECT_EQ(com_port.mode, PortMode::fossil);
  EXPECT_EQ(com_port.port_open, 1);
  EXPECT_EQ(com_port.fossil_activate, 0x1C00);
  EXPECT_EQ(door_state.com_number, 1) << "the driver port, COM2";

  // A driver that answers only the older activation.
  fresh();
  driver.answer = [](pc::Regs& r) {
    if (r.ax == 0x0400) r.ax = 0x1954;
  };
  EXPECT_EQ(com_parse_port_setting("port:f:1", nullptr), DOOR_OPEN_OK);
  EXPECT_EQ(driver.take(), (std::vector<DriverCall>{{0x1C00, 0}, {0x0400, 0}}));
  EXPECT_EQ(com_port.fossil_activate, 0x0400);
  EXPECT_EQ(com_port.mode, PortMode::fossil);

  // None: result 8, a local run with no port.
  fresh();
  driver.answer = nullptr;
  EXPECT_EQ(com_parse_port_setting("PORT:F:9", nullptr), DOOR_OPEN_NO_DRIVER);
  EXPECT_EQ(driver.take(), (std::vector<DriverCall>{{0x1C00, 8}, {0x0400, 8}}));
  EXPECT_EQ(com_port.mode, PortMode::none);
  EXPECT_EQ(com_port.port_open, 0);
  EXPECT_EQ(door_state.local_mode, 1);
}

TEST_F(PortSetting, MultiportFormIdentifiesTheDriverAndSetsItUp) {
  RecordingDriver driver;
  driver.answer = answer_as_multiport;
  EXPECT_EQ(com_parse_port_setting("PORT:D:2", nullptr), DOOR_OPEN_OK);
  EXPECT_EQ(driver.take(),
            (std::vector<DriverCall>{{0x06FF, 2}, {0x2001, 2}, {0x0900, 2}, {0x1200, 2}}));
  EXPECT_EQ(com_port.mode, PortMode::multiport);
  EXPECT_EQ(com_port.port_open, 1);
  EXPECT_EQ(com_port.multiport_free_at_open, 1000);
  EXPECT_EQ(door_state.com_number, 2) << "the digit unchanged";

  // A name that does not begin "DIGI" within its first word, or no driver at all.
  for (const char* name : std::vector<const char*>{"DIG BOARD", "XDIGI", "", nullptr}) {
    fresh();
    driver.answer = [name](pc::Regs& r) {
      if (r.ax == 0x06FF) r.es_bx = name;
    };
    EXPECT_EQ(com_parse_port_setting("PORT:D:1", nullptr), DOOR_OPEN_NO_DRIVER);
    EXPECT_EQ(driver.take(), (std::vector<DriverCall>{{0x06FF, 1}}));
    EXPECT_EQ(com_port.mode, PortMode::none);
    EXPECT_EQ(door_state.local_mode, 1);
  }
}

// The door and the PC's jumpers read one PORT setting alike: for every setting the door takes,
// a UART with a wire behind it answers at the address the door drives, on the line whose vector
// and mask the door set up (the caller's byte reaches com_isr); a setting the door refuses leaves
// the cards where they are.
class PortSettingAndCards : public SerialTest {
 protected:
  // A fresh PC whose cards sit as the jumpers put them for this setting, a modem behind each COM
  // port's wire, and a remote run on COM1 (the setting overrides it).
  int16_t open_with(const char* setting) {
    pc::power_on(machine.wiring);
    testing_pc::reset_door_records();
    term_attach();
    door_state.local_mode = 0;
    for (auto& m : modems) m = testing_pc::ScriptedModem{};
    cards = host::uart_jumpers(setting);
    for (const host::UartJumper& u : cards)
      pc::uart_install(u.base, u.irq, pc::UartChip::i16550a, u.com >= 0 ? &modems[u.com] : nullptr);
    const int16_t result = com_parse_port_setting("", setting);
    if (result == DOOR_OPEN_OK) open(1);
    return result;
  }
  // What the door received after every COM port's caller typed the digit of its COM port.
  std::string received_after_each_caller_types() {
    for (size_t i = 0; i < modems.size(); ++i) modems[i].caller_sends(std::string(1, '1' + i));
    pump();
    std::string got;
    while (com_byte_ready()) got += static_cast<char>(com_get_byte());
    return got;
  }

  std::array<testing_pc::ScriptedModem, 4> modems;
  std::vector<host::UartJumper> cards;
};

TEST_F(PortSettingAndCards, ACardAnswersWhereTheDoorLooks) {
  struct Case {
    const char* setting;
    uint16_t base;
    uint16_t irq;
    char caller;  // the COM port whose wire the door reaches
  } cases[] = {
      {"PORT:2E8:5", 0x2E8, 5, '4'},  // COM4's card moved
      {"PORT:3F8:5", 0x3F8, 5, '1'},
      {"port:3f8:4", 0x3F8, 4, '1'},
      {"PORT:2F0:5", 0x2F0, 5, '1'},  // a card of its own, on COM1's wire
      {"PORT:2F8:7", 0x2F8, 7, '2'},
      {"PORT:2F8:8", 0x2F8, 8, '2'},  // the slave controller
      {"PORT:3E8:15", 0x3E8, 15, '3'},
      // Only the first characters of each field count, for the door and the jumpers alike.
      {"PORT:2F0:5X", 0x2F0, 5, '1'},
      {"PORT:2F0:5 ", 0x2F0, 5, '1'},
      {"PORT:2F0A0:5", 0x2F0A, 5, '1'},
      {"PORT:3F8:100", 0x3F8, 10, '1'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ASSERT_EQ(open_with(c.setting), DOOR_OPEN_OK);
    EXPECT_EQ(com_port.uart_base, c.base);
    EXPECT_EQ(com_port.irq, c.irq);
    EXPECT_EQ(com_port.port_open, 1) << "no card with a carrier at the door's address";
    EXPECT_EQ(received_after_each_caller_types(), std::string(1, c.caller));
    door_state.must_end = 1;
    com_close();
  }
}

TEST_F(PortSettingAndCards, ASettingTheDoorRefusesLeavesTheCardsAlone) {
  const std::vector<host::UartJumper> standard = host::uart_jumpers(nullptr);
  for (const char* setting : {"PORT:0:4", "PORT:20:4", "PORT:3F8:16", "PORT:3F8", "PORT:3G8:4"}) {
    SCOPED_TRACE(setting);
    EXPECT_EQ(open_with(setting), DOOR_OPEN_PORT_SYNTAX);
    EXPECT_EQ(cards, standard);
  }
}

}  // namespace
}  // namespace serial_test
