// The door's driver path against the PC's own FOSSIL and multiport drivers, with the scripted
// modem on the driver's port: output, input, the carrier watch, the hang-up and the close.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "pc/fossil.h"
#include "pc/multiport.h"
#include "serial/com_io.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_setup.h"
#include "serial_fixture.h"
#include "state/door_state.h"
#include "term/keys.h"

namespace serial_test {
namespace {

using testing_pc::kSecond;

class PcDrivers : public SerialTest {
 protected:
  // The modem on driver port 1 (COM2 of a FOSSIL, port 1 of the multiport board).
  void open_with(const char* setting) {
    ASSERT_EQ(com_parse_port_setting("", setting), DOOR_OPEN_OK);
    com_open(door_state.com_number);
    ASSERT_EQ(com_port.port_open, 1);
  }
  pc::SerialLine* lines[pc::kDriverPorts] = {nullptr, &modem};
};

TEST_F(PcDrivers, AFossilRunTalksToTheCallerAndLeavesTheLineUp) {
  pc::fossil_install(lines);
  open_with("PORT:F:2");
  EXPECT_EQ(com_port.mode, PortMode::fossil);
  com_send_string("Welcome");
  com_send_byte('!');
  com_close();
  EXPECT_EQ(modem.sent(), "Welcome!") << "the close let the output leave";
  EXPECT_TRUE(modem.dtr);
}

TEST_F(PcDrivers, AFossilCallersKeysReachTheKeyPollAsTheyCame) {
  pc::fossil_install(lines);
  open_with("PORT:F:2");
  modem.caller_sends(std::string("a\0Hb", 4));
  pump();
  std::string keys;
  for (int i = 0; i < 4; ++i) keys += static_cast<char>(door_get_key());
  EXPECT_EQ(keys, std::string("a\0\rb", 4)) << "a NUL prefix and its key become one CR";
  EXPECT_EQ(com_byte_ready(), 0);
}

TEST_F(PcDrivers, AFossilCarrierDropEndsTheRunAtTheTenthCheck) {
  pc::fossil_install(lines);
  open_with("PORT:F:2");
  modem.lines.dcd = false;
  run_ticks(10 + 8 * 9);
  EXPECT_EQ(door_state.must_end, 0);
  run_ticks(9);
  EXPECT_EQ(door_state.must_end, 1);
  EXPECT_EQ(door_state.exit_reason, EXIT_CARRIER_LOST);
}

TEST_F(PcDrivers, AFossilHangUpDropsDtrForTwoSecondsThenSendsTheCommand) {
  pc::fossil_install(lines);
  open_with("PORT:F:2");
  door_state.must_end = 1;
  com_port.carrier_lost = 1;
  modem.output_changes.clear();
  const int64_t t0 = machine.wiring.now();
  com_hang_up();
  ASSERT_EQ(modem.output_changes.size(), 2u);
  EXPECT_FALSE(modem.output_changes[0].dtr);
  EXPECT_GE(modem.output_changes[1].at_us - t0, 2 * kSecond);
  EXPECT_TRUE(modem.output_changes[1].dtr);
  com_close();
  EXPECT_EQ(modem.sent(), "ATH1\r");
}

TEST_F(PcDrivers, AMultiportRunTalksListensAndDrainsAtClose) {
  pc::multiport_install(lines);
  open_with("PORT:D:1");
  EXPECT_EQ(com_port.mode, PortMode::multiport);
  modem.caller_sends("q");
  pump();
  EXPECT_EQ(door_get_key(), 'q');
  modem.room = 0;  // the line takes nothing for a moment: the driver's buffer holds the output
  const std::string board(600, '#');
  com_send_string(board.c_str());
  machine.wiring.after(kSecond, [&] { modem.room = std::numeric_limits<size_t>::max(); });
  com_close();
  EXPECT_EQ(modem.sent(), board) << "the close waited until the driver's buffer was empty";
}

}  // namespace
}  // namespace serial_test
