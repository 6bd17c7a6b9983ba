// The PORT setting: its three forms, where it is looked for, and every way it is refused.
#include <gtest/gtest.h>

#include <vector>

#include "serial/com_port.h"
#include "serial/com_setup.h"
#include "serial_fixture.h"
#include "state/door_state.h"
#include "support/local_run.h"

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

}  // namespace
}  // namespace serial_test
