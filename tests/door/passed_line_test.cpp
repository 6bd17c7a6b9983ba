// The caller's line of a DOOR32.SYS run: a wire the sysop named for COM1, the connection the BBS
// passed in the file, or a local run; what the door asks of the machine, and which line behind
// COM1's UART the door then uses. And the line of a drop file that names a COM port the PC has
// no UART for.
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
  std::vector<std::string> no_line;          // why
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
      pc::uart_rewire(&machine->default_line, &machine->passed_line);
    };
    door_upcalls.com1_no_line = [](const char* why) {
      machine->no_line.emplace_back(why);
      pc::uart_rewire(&machine->default_line, nullptr);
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

TEST_F(PassedLine, HandlesAreReadWhole) {
  for (const std::string handle : {"100009", "2147483647", " 12 "}) {
    fresh_machine();
    open("2", handle);
    EXPECT_EQ(m.passed, (std::vector<std::pair<int, bool>>{{std::stoi(handle), true}})) << handle;
    close();
  }
}

// No connection passed, a handle no descriptor can have, or a comm type of no kind: the machine
// is told why, in the file's own words, COM1 has nothing behind it, and the run ends as one that
// finds no carrier at the start.
TEST_F(PassedLine, NoUsableHandleOrTypeLeavesComOneWithoutACarrier) {
  const struct {
    const char *type, *handle, *why;
  } cases[] = {
      {"2", "-1", "COM1: the BBS passed no connection in DOOR32.SYS (comm handle -1)"},
      {"1", "-5", "COM1: DOOR32.SYS names the comm handle -5, which is no descriptor"},
      {"2", "2147483648",
       "COM1: DOOR32.SYS names the comm handle 2147483648, which is no descriptor"},
      {"2", "99999999999",
       "COM1: DOOR32.SYS names the comm handle 99999999999, which is no descriptor"},
      {"2", "7x", "COM1: DOOR32.SYS names the comm handle 7x, which is no descriptor"},
      {"2", "", "COM1: DOOR32.SYS names the comm handle , which is no descriptor"},
      {"3", "7",
       "COM1: DOOR32.SYS names the comm type 3, which is none of 0 (local), 1 (serial) "
       "and 2 (telnet)"},
      {"-1", "7", "COM1: DOOR32.SYS names the comm type -1, which is none"},
      {"65538", "7", "COM1: DOOR32.SYS names the comm type 65538, which is none"},
      {"telnet", "7", "COM1: DOOR32.SYS names the comm type telnet, which is none"},
  };
  for (const auto& c : cases) {
    const std::string at = std::string(c.type) + " " + c.handle;
    fresh_machine();
    open(c.type, c.handle);
    EXPECT_TRUE(m.passed.empty()) << at;
    ASSERT_EQ(m.no_line.size(), 1u) << at;
    EXPECT_EQ(m.no_line[0].rfind(c.why, 0), 0u) << m.no_line[0];
    EXPECT_EQ(door_state.local_mode, 0) << at;
    EXPECT_EQ(m.default_line.opens, 0) << at;
    EXPECT_EQ(door_state.must_end, 1) << at;
    EXPECT_EQ(com_port.carrier_lost, 1) << at;
    close();
  }
}

// A board on Linux writes the caller's socket as the COM number (COM5) and hands the caller over
// on standard I/O. With COM1's wire named the caller plays there; without, nobody would get the
// game while the node is held, so the run is told why and ends as one without a carrier. A PORT
// setting still names the port itself.
TEST_F(PassedLine, AComPortWithoutAUartIsServedAsComOneOrHasNoLine) {
  const std::vector<std::string> door_sys = {"COM5:", "38400", "",  "2", "38400",
                                             "Y",     "N",     "Y", "N", "anna"};
  const std::vector<std::string> dorinfo = {
      "B", "S", "O", "COM9", "38400 BAUD,N,8,1", "0", "anna", "", "Town", "2", "50", "37"};
  for (const auto& [file, lines] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"DOOR.SYS", door_sys}, {"DORINFO1.DEF", dorinfo}}) {
    for (bool named : {true, false}) {
      const std::string at = file + (named ? ", COM1 named" : ", nothing named");
      fresh_machine();
      m.com1_named = named;
      write_file(file, crlf(lines));
      std::strcpy(path_, file.c_str());
      ASSERT_EQ(door_open(path_, nullptr), DOOR_OPEN_OK) << at;
      opened_ = true;
      EXPECT_EQ(door_state.com_number, 1) << at;
      EXPECT_EQ(door_state.local_mode, 0) << at;
      EXPECT_EQ(m.default_line.opens, named ? 1 : 0) << at;
      EXPECT_EQ(door_state.must_end, named ? 0 : 1) << at;
      if (named) {
        EXPECT_TRUE(m.no_line.empty()) << at;
        door_puts("hello");
        EXPECT_NE(m.default_line.sent().find("hello"), std::string::npos) << at;
      } else {
        ASSERT_EQ(m.no_line.size(), 1u) << at;
        const std::string port = file == "DOOR.SYS" ? "COM5" : "COM9";
        EXPECT_EQ(
            m.no_line[0].rfind(port + ": the drop file names a port with nothing behind it", 0), 0u)
            << m.no_line[0];
      }
      close();
    }
  }
  // The PORT setting's own UART.
  fresh_machine();
  pc::uart_install(0x2E8, 5, pc::UartChip::i16550a, &m.passed_line);
  write_file("DOOR.SYS", crlf(door_sys));
  std::strcpy(path_, "DOOR.SYS");
  ASSERT_EQ(door_open(path_, "PORT:2E8:5"), DOOR_OPEN_OK);
  opened_ = true;
  EXPECT_TRUE(m.no_line.empty());
  EXPECT_EQ(m.passed_line.opens, 1);
  EXPECT_EQ(door_state.must_end, 0);
}

}  // namespace
}  // namespace door_test
