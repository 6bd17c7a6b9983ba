// The caller's line of a DOOR32.SYS run: a wire the sysop named for COM1, the connection the BBS
// passed in the file, or a local run; what the door asks of the machine, and which line behind
// COM1's UART the door then uses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "door/door_open.h"
#include "door/upcalls.h"
#include "door_fixture.h"
#include "pc/uart.h"
#include "serial/com_port.h"
#include "state/door_state.h"
#include "support/door_records.h"
#include "support/scripted_modem.h"
#include "term/output.h"

namespace door_test {
namespace {

// The machine's side, as the program's wiring answers the door: whether COM1's wire is named,
// and the connections handed to it, each put behind COM1's UART in place of its default line
// (none for a handle below 0).
struct Machine {
  bool com1_named = false;
  std::vector<std::pair<int, bool>> passed;  // handle, telnet
  testing_pc::ScriptedModem default_line;    // COM1's wire before anything is passed
  testing_pc::ScriptedModem passed_line;     // the connection the BBS passed
};
Machine* machine = nullptr;

class PassedLine : public DoorTest {
 protected:
  PassedLine() {
    machine = &m;
    fresh_machine();
  }
  // The door's records and COM1's UART as at power-on, the default line behind it.
  void fresh_machine() {
    testing_pc::reset_door_records();
    m = Machine{};
    pc::uart_reset_all();
    pc::uart_install(0x3F8, 4, pc::UartChip::i16550a, &m.default_line);
    door_upcalls.com1_wire_named = [] { return machine->com1_named; };
    door_upcalls.com1_wire_passed = [](int handle, bool telnet) {
      machine->passed.emplace_back(handle, telnet);
      pc::uart_rewire(&machine->default_line, handle >= 0 ? &machine->passed_line : nullptr);
    };
  }
  void close() {
    door_close();
    opened_ = false;
  }
  ~PassedLine() override {
    if (opened_) door_close();
    machine = nullptr;
  }
  void open(const std::string& comm_type, const std::string& handle) {
    write_file("door32.sys", crlf({comm_type, handle, "38400", "Example BBS 1.0", "12",
                                   "Anna Example", "anna", "50", "37", "1", "2"}));
    std::strcpy(path_, "door32.sys");
    ASSERT_EQ(door_open(path_, nullptr), DOOR_OPEN_OK);
    opened_ = true;
  }
  Machine m;
  char path_[16] = "";
  bool opened_ = false;
};

TEST_F(PassedLine, ATelnetSocketOrASerialHandleBecomesComOnesWire) {
  for (const auto& [type, telnet] : std::vector<std::pair<std::string, bool>>{{"2", true},
                                                                             {"1", false}}) {
    fresh_machine();
    open(type, "7");
    EXPECT_EQ(m.passed, (std::vector<std::pair<int, bool>>{{7, telnet}})) << type;
    EXPECT_EQ(door_state.local_mode, 0) << type;
    EXPECT_EQ(door_state.com_number, 1) << type;
    EXPECT_STREQ(door_state.connect_text, "38400") << type;
    EXPECT_EQ(m.passed_line.opens, 1) << type;
    EXPECT_EQ(m.default_line.opens, 0) << type;
    door_puts("hello");
    EXPECT_NE(m.passed_line.sent().find("hello"), std::string::npos) << type;
    EXPECT_EQ(door_state.must_end, 0) << type;
    close();
  }
}

TEST_F(PassedLine, CommTypeZeroIsALocalRun) {
  open("0", "-1");
  EXPECT_TRUE(m.passed.empty());
  EXPECT_EQ(door_state.local_mode, 1);
  EXPECT_STREQ(door_state.connect_text, "Local");
  EXPECT_EQ(m.default_line.opens, 0);
}

// A door on standard I/O: the BBS writes comm type 0 and no handle, and the sysop names the wire.
TEST_F(PassedLine, AWireTheSysopNamedServesTheCallerWhateverTheFileSays) {
  for (const auto& [type, handle] : std::vector<std::pair<std::string, std::string>>{
           {"0", "-1"}, {"2", "7"}}) {
    fresh_machine();
    m.com1_named = true;
    open(type, handle);
    EXPECT_TRUE(m.passed.empty()) << type;
    EXPECT_EQ(door_state.local_mode, 0) << type;
    EXPECT_EQ(door_state.com_number, 1) << type;
    EXPECT_EQ(m.default_line.opens, 1) << type;
    EXPECT_EQ(door_state.must_end, 0) << type;
    close();
  }
}

// No connection passed: the machine reports it, COM1 has nothing behind it, and the run ends as
// one that finds no carrier at the start.
TEST_F(PassedLine, NoHandleLeavesComOneWithoutACarrier) {
  open("2", "-1");
  EXPECT_EQ(m.passed, (std::vector<std::pair<int, bool>>{{-1, true}}));
  EXPECT_EQ(door_state.local_mode, 0);
  EXPECT_EQ(m.default_line.opens, 0);
  EXPECT_EQ(door_state.must_end, 1);
  EXPECT_EQ(com_port.carrier_lost, 1);
}

}  // namespace
}  // namespace door_test
