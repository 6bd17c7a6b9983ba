#include "door/door_open.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "door/time_limits.h"
#include "door_fixture.h"
#include "pc/dos.h"
#include "pc/uart.h"
#include "serial/com_port.h"
#include "serial/com_queue.h"
#include "serial/serial_reset.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "support/scripted_modem.h"
#include "term/keys.h"
#include "term/local_cursor.h"
#include "term/output.h"
#include "term/upcalls.h"

namespace door_test {
namespace {

using testing_pc::screen_attr;
using testing_pc::screen_row;

// The row of rows 1-23 that shows text, or 0.
int row_showing(const std::string& text) {
  for (int row = 1; row <= 23; ++row)
    if (screen_row(row).find(text) != std::string::npos) return row;
  return 0;
}

std::string local_door_sys() {
  std::vector<std::string> l = door_sys_lines();
  l[0] = "COM0:";
  l[9] = "SAMPLE SYSOP";
  l[25] = "1";
  return crlf(l);
}

class DoorOpenTest : public DoorTest {
 protected:
  ~DoorOpenTest() override {
    if (opened_) door_close();
  }
  int16_t open(const std::string& path, const char* port_setting = nullptr) {
    std::strncpy(path_, path.c_str(), sizeof path_ - 1);
    int16_t result = door_open(path_, port_setting);
    opened_ = result == DOOR_OPEN_OK;
    return result;
  }
  void close() {
    opened_ = false;
    door_close();
  }
  char path_[256] = "";
  bool opened_ = false;
};

// The samples a sysop starts from open as local runs, so that each can be tried as it stands.
TEST_F(DoorOpenTest, EverySampleDropFileOpensALocalRun) {
  struct Case {
    const char* file;
    const char* user_name;
  } cases[] = {
      {"DOOR.SYS", "SAMPLE SYSOP"},     {"DORINFO1.DEF", "SAMPLE SYSOP"},
      {"CALLINFO.BBS", "SAMPLE SYSOP"}, {"GENERIC.SYS", ""},
      {"PCBOARD.SYS", "SAMPLE SYSOP "}, {"door32.sys", "SAMPLE SYSOP"},
  };
  for (const Case& c : cases) {
    testing_pc::reset_door_records();
    write_file(c.file, read_file(std::string(ZIDIVOZO_SOURCE_DIR) + "/examples/" + c.file));
    ASSERT_EQ(open(c.file), DOOR_OPEN_OK) << c.file;
    EXPECT_EQ(door_state.local_mode, 1) << c.file;
    EXPECT_STREQ(door_state.user_name, c.user_name) << c.file;
    EXPECT_GT(door_state.minutes_remaining, 60) << c.file;
    close();
  }
}

TEST_F(DoorOpenTest, DropFileIsRecognisedByNameInThisOrder) {
  struct Case {
    const char* path;
    const char* file;  // written there first, if any
    std::string bytes;
    DropKind kind;
    int16_t result;
  };
  const std::vector<Case> cases = {
      // The file's own name decides, not the folders a BBS keeps its nodes in.
      {"pcboard\\door.sys", "pcboard/DOOR.SYS", local_door_sys(), DOOR_SYS, DOOR_OPEN_OK},
      {"/srv/bbs/pcboard/node2/door.sys", nullptr, "", DOOR_SYS, DOOR_OPEN_CANNOT_OPEN},
      {"C:PCBOARD.SYS", nullptr, "", PCBOARD_SYS, DOOR_OPEN_CANNOT_OPEN},
      {"door.sys", "DOOR.SYS", local_door_sys(), DOOR_SYS, DOOR_OPEN_OK},
      {"CALLINFO.BBS", "CALLINFO.BBS", crlf({"NAME", "5"}), CALLINFO_BBS, DOOR_OPEN_OK},
      {"DORINFO1.DEF", "DORINFO1.DEF", crlf({"B", "S", "O", "COM0"}), DORINFO_DEF, DOOR_OPEN_OK},
      {"GENERIC.SYS", "GENERIC.SYS", crlf({"B", "COM0:", "30"}), GENERIC_SYS, DOOR_OPEN_OK},
      {"DOORS\\GENERIC.SYS\\DOOR.SYS", "DOORS/GENERIC.SYS/DOOR.SYS", local_door_sys(), DOOR_SYS,
       DOOR_OPEN_OK},
      // DOOR32.SYS comes after the other five, so a name holding one of them is that one.
      {"node2/door32.sys", "node2/door32.sys", crlf({"0", "-1"}), DOOR32_SYS, DOOR_OPEN_OK},
      {"DOOR.SYS.DOOR32.SYS", nullptr, "", DOOR_SYS, DOOR_OPEN_CANNOT_OPEN},
      // Not a drop file: refused before anything is opened, so a missing file is not result 1.
      {"USERS.DAT", nullptr, "", NO_DROP_FILE, DOOR_OPEN_UNKNOWN_KIND},
      {"DOOR.SY", nullptr, "", NO_DROP_FILE, DOOR_OPEN_UNKNOWN_KIND},
  };
  for (const Case& c : cases) {
    if (c.file) write_file(c.file, c.bytes);
    EXPECT_EQ(open(c.path), c.result) << c.path;
    EXPECT_EQ(door_state.drop_kind, c.kind) << c.path;
    if (opened_) close();
    door_state_reset();
    serial_reset();
  }
}

TEST_F(DoorOpenTest, PathIsUpperCasedInPlace) {
  write_file("node1/DOOR.SYS", local_door_sys());
  ASSERT_EQ(open("node1\\door.sys"), DOOR_OPEN_OK);
  EXPECT_STREQ(path_, "NODE1\\DOOR.SYS");
}

// A folder may hold the drop files of two boards whose names differ only in case: the one the
// configuration names is read, whatever case the kind is told in.
TEST_F(DoorOpenTest, TheFileReadIsTheOneThePathNamesAsWritten) {
  std::vector<std::string> lower = door_sys_lines(), upper = door_sys_lines();
  lower[0] = upper[0] = "COM0:";
  lower[9] = "LOWER CASE CALLER";
  upper[9] = "UPPER CASE CALLER";
  write_file("door.sys", crlf(lower));
  write_file("DOOR.SYS", crlf(upper));
  for (const auto& [path, caller] : std::vector<std::pair<std::string, std::string>>{
           {"door.sys", "LOWER CASE CALLER"}, {"DOOR.SYS", "UPPER CASE CALLER"}}) {
    ASSERT_EQ(open(path), DOOR_OPEN_OK) << path;
    EXPECT_EQ(door_state.drop_kind, DOOR_SYS) << path;
    EXPECT_STREQ(door_state.user_name, caller.c_str()) << path;
    close();
    door_state_reset();
    serial_reset();
  }
}

TEST_F(DoorOpenTest, DorinfoNodeComesFromTheFileName) {
  for (const auto& [name, node] : std::vector<std::pair<std::string, std::string>>{
           {"DORINFO1.DEF", "1"},
           {"DORINFO.DEF", "."},
           {"dorinfoa.def", "A"},
           {"dorinfo9/dorinfo2.def", "2"}}) {
    write_file(name, crlf({"B", "S", "O", "COM0"}));
    ASSERT_EQ(open(name), DOOR_OPEN_OK) << name;
    EXPECT_STREQ(door_state.node_text, node.c_str()) << name;
    close();
    door_state_reset();
    serial_reset();
  }
}

// A node past 999, as a board of many nodes numbers them: each drop file that carries a node
// gives it whole to the log and the busy lock, and the status line shows its thousands in the
// three characters it has, never another node's number. PCBOARD.SYS names it in its last two
// bytes (node byte 255) and is written back as it was read.
TEST_F(DoorOpenTest, ANodeUpTo65535IsKeptWholeAndShownInThreeCharacters) {
  const struct {
    uint16_t node;
    const char* whole;
    const char* shown;
  } nodes[] = {
      {1, "1", "1"},         {999, "999", "999"},     {1000, "1000", "1K0"},
      {9999, "9999", "9K9"}, {65535, "65535", "65K"},
  };
  for (const auto& n : nodes) {
    std::vector<std::string> door_sys = door_sys_lines();
    door_sys[0] = "COM0:";
    door_sys[3] = n.whole;
    std::string pcboard = pcboard_newer();
    put(pcboard, 18, "Local");
    put(pcboard, 117, " 0");  // no event
    if (n.node < 255) {
      pcboard[111] = static_cast<char>(n.node);
    } else {
      pcboard[111] = static_cast<char>(255);
      pcboard += "  ";
      put_word(pcboard, pcboard.size() - 2, n.node);
    }
    const std::pair<const char*, std::string> files[] = {
        {"DOOR.SYS", crlf(door_sys)},
        {"DOOR32.SYS", "0\n-1\n38400\nExample BBS\n12\nAnna Example\nanna\n50\n37\n1\n" +
                           std::string(n.whole) + "\n"},
        {"PCBOARD.SYS", pcboard},
    };
    for (const auto& [name, bytes] : files) {
      const std::string at = std::string(name) + ", node " + n.whole;
      write_file(name, bytes);
      ASSERT_EQ(open(name), DOOR_OPEN_OK) << at;
      EXPECT_STREQ(door_state.node_whole_text, n.whole) << at;
      EXPECT_STREQ(door_state.node_text, n.shown) << at;
      const std::string row_start = std::string(n.shown) + " (Local)";
      EXPECT_EQ(screen_row(24).substr(0, row_start.size()), row_start) << at;
      EXPECT_EQ(screen_attr(24, 1), 11) << at;
      close();
      if (std::string(name) == "PCBOARD.SYS") {
        std::string expected = pcboard;
        put_word(expected, 109, door_state.minutes_remaining);
        EXPECT_EQ(read_file(name), expected) << at;
      }
      door_state_reset();
      serial_reset();
    }
  }
}

TEST_F(DoorOpenTest, UnreadableDropFileResultsComeBackUnchanged) {
  EXPECT_EQ(open("DOOR.SYS"), DOOR_OPEN_CANNOT_OPEN);
  EXPECT_EQ(open("PCBOARD.SYS"), DOOR_OPEN_CANNOT_OPEN);
}

TEST_F(DoorOpenTest, AnLInTheSpeedSkipsThePortSetting) {
  struct Case {
    const char* speed;
    bool local;
  } cases[] = {
      {"Local", true}, {"LOCAL", true},  {"L", true},     {"2400L", true},
      {"xLx", true},   {"14400", false}, {"9600", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> l = door_sys_lines();  // COM2, but the speed may say local
    l[1] = c.speed;
    write_file("DOOR.SYS", crlf(l));
    // A run on the line reads the PORT setting, and this one is wrong.
    ASSERT_EQ(open("DOOR.SYS", "PORT:3F8"), c.local ? DOOR_OPEN_OK : DOOR_OPEN_PORT_SYNTAX)
        << c.speed;
    EXPECT_STREQ(door_state.connect_text, c.speed);
    EXPECT_EQ(door_state.local_mode, 1) << c.speed;  // a refused port set-up reports locally too
    EXPECT_EQ(com_port.port_open, 0);
    if (opened_) close();
    door_state_reset();
    serial_reset();
  }
}

TEST_F(DoorOpenTest, RemoteRunHandsThePortSettingOn) {
  write_file("DOOR.SYS", crlf(door_sys_lines()));
  EXPECT_EQ(open("DOOR.SYS", "PORT:3F8"), DOOR_OPEN_PORT_SYNTAX);
  EXPECT_EQ(open("DOOR.SYS", "port:3f8:16"), DOOR_OPEN_PORT_SYNTAX);
}

TEST_F(DoorOpenTest, LocalRunStartsTheClockAndTheStatusLine) {
  start_clock_at(21, 5, 9);
  write_file("DOOR.SYS", local_door_sys());
  local_goto(5, 7);
  local_set_attr(0x4E);  // left behind by whatever ran before
  ASSERT_EQ(open("DOOR.SYS"), DOOR_OPEN_OK);
  // The door's first text starts a new line, in light grey.
  door_puts("x");
  EXPECT_EQ(testing_pc::screen_char(6, 1), 'x');
  EXPECT_EQ(screen_attr(6, 1), 7);
  EXPECT_EQ(door_state.local_mode, 1);
  EXPECT_STREQ(door_state.date_text, "12/22/26");
  EXPECT_STREQ(door_state.clock_text, "21:05:09");
  EXPECT_STREQ(door_state.start_time_text, "21:05:09");
  EXPECT_STREQ(door_state.logon_time, "21:05");
  EXPECT_EQ(term_upcalls.check_time, &door_check_time);
  EXPECT_EQ(com_port.hooks_installed, 1);
}

// A line that waits for its caller (a listening socket) waits at the port's first use: the
// caller's time starts once the caller is there, so one who comes late keeps all of it.
TEST_F(DoorOpenTest, TheCallersTimeStartsWhenALateCallerArrives) {
  struct LateCaller : testing_pc::ScriptedModem {
    testing_pc::VirtualOutside* clock = nullptr;
    bool open() override {
      clock->advance(50 * 60 * testing_pc::kSecond);  // the caller comes after 50 minutes
      return ScriptedModem::open();
    }
  } line;
  start_clock_at(10, 0);
  line.clock = &wiring();
  pc::uart_install(0x2F8, 3, pc::UartChip::i16550a, &line);
  write_file("DOOR.SYS", crlf(door_sys_lines()));  // 45 minutes left
  ASSERT_EQ(open("DOOR.SYS"), DOOR_OPEN_OK);
  ASSERT_EQ(line.opens, 1);
  EXPECT_STREQ(door_state.start_time_text, "10:50:00");
  EXPECT_STREQ(door_state.clock_text, "10:50:00");
  door_check_time();
  EXPECT_EQ(door_state.must_end, 0) << "the caller's 45 minutes are all left";
  close();
}

TEST_F(DoorOpenTest, OlderPcboardLayoutGetsItsAllowanceFromTheLogonTime) {
  start_clock_at(10, 0);
  std::string img = pcboard_older();  // 60 minutes allowed, logged on at 09:30
  put(img, 10, "Loca");
  write_file("PCBOARD.SYS", img);
  ASSERT_EQ(open("PCBOARD.SYS"), DOOR_OPEN_OK);
  EXPECT_EQ(door_state.minutes_remaining, 30);
}

TEST_F(DoorOpenTest, NewerPcboardLayoutGetsTheEventRule) {
  start_clock_at(10, 0);
  std::string img = pcboard_newer();  // 50 minutes, event active at 12:30, not sliding
  put(img, 18, "Local");
  put(img, 112, "10:20");
  write_file("PCBOARD.SYS", img);
  ASSERT_EQ(open("PCBOARD.SYS"), DOOR_OPEN_OK);
  EXPECT_EQ(door_state.minutes_remaining, 20);
  EXPECT_NE(row_showing("Warning, Time adjusted due to upcoming event!"), 0);
}

TEST_F(DoorOpenTest, HeldPcboardSysKeepsASecondRunOut) {
  std::string img = pcboard_newer();
  put(img, 18, "Local");
  write_file("PCBOARD.SYS", img);
  ASSERT_EQ(open("PCBOARD.SYS"), DOOR_OPEN_OK);
  int32_t handle = door_state.pcboard_file;

  char second[] = "PCBOARD.SYS";
  DoorState first = door_state;
  door_state_reset();
  EXPECT_EQ(door_open(second, nullptr), DOOR_OPEN_CANNOT_OPEN);
  door_state = first;
  ASSERT_EQ(door_state.pcboard_file, handle);

  // The refused second run left the first one's file open: its write-back still arrives.
  door_state.pcboard_image[2] = '-';
  close();
  EXPECT_EQ(read_file("PCBOARD.SYS")[2], '-');
  uint16_t h;
  ASSERT_EQ(pc::dos_open("PCBOARD.SYS", pc::Access::read, pc::Share::deny_all, h), pc::kDosOk);
  pc::dos_close(h);
}

TEST_F(DoorOpenTest, CloseWritesMinutesLeftAndSwitchesBack) {
  start_clock_at(10, 0);
  std::string img = pcboard_newer();  // printer off, 50 minutes
  put(img, 18, "Local");
  put(img, 117, " 0");  // no event
  write_file("PCBOARD.SYS", img);
  ASSERT_EQ(open("PCBOARD.SYS"), DOOR_OPEN_OK);

  wiring().advance(90 * testing_pc::kSecond);
  door_get_key();  // the time check writes the minutes left
  // The sysop's F3 and Alt-X, as the sysop keys leave them in the image.
  door_state.pcboard_image[2] = '-';
  door_state.pcboard_image[3] = '1';
  door_state.pcboard_image[8] = 'X';
  close();

  std::string expected = img;
  put(expected, 2, "-1");
  expected[8] = 'X';
  put_word(expected, 109, 49);  // one minute boundary passed
  EXPECT_EQ(read_file("PCBOARD.SYS"), expected);
}

TEST_F(DoorOpenTest, NormalEndSaysGoodbyeInTheClosingColour) {
  write_file("DOOR.SYS", local_door_sys());  // GR: colour
  door_state.close_color = 10;
  ASSERT_EQ(open("DOOR.SYS"), DOOR_OPEN_OK);
  close();
  int row = row_showing("Returning to system, Please wait...");
  ASSERT_NE(row, 0);
  int col = static_cast<int>(screen_row(row).find("Returning")) + 1;
  EXPECT_EQ(screen_attr(row, col), 10);
}

TEST_F(DoorOpenTest, ExitReasonPicksTheClosingMessage) {
  struct Case {
    uint8_t reason;
    const char* message;  // all of it, as the caller is sent it
    const char* shown;    // where the text of it starts a row of the local screen
    int bells;
  } cases[] = {
      {0, "Returning to system, Please wait...      \r\n", "Returning to system, Please wait...",
       0},
      {EXIT_CARRIER_LOST, "\r\n\aCARRIER LOST!!", "CARRIER LOST!!", 1},
      {EXIT_KEYBOARD_TIMEOUT, "\r\n\aAutomatic disconnect, Keyboard Timeout!",
       "Automatic disconnect, Keyboard Timeout!", 1},
      {EXIT_SYSOP, "\r\n\aSysop has requested your return to the board...",
       "Sysop has requested your return to the board...", 1},
      {EXIT_TIME_EXPIRED, "\r\n\a Returning to system, time Expired!",
       " Returning to system, time Expired!", 1},
      {9, "Returning to system, Please wait...      \r\n", "Returning to system, Please wait...",
       0},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(exit_message(c.reason), c.message) << int{c.reason};
    write_file("DOOR.SYS", local_door_sys());
    ASSERT_EQ(open("DOOR.SYS"), DOOR_OPEN_OK);
    door_state.exit_reason = c.reason;
    door_state.must_end = c.reason != 0;
    const int bells = wiring().beeps;
    close();
    int row = row_showing(c.shown);
    ASSERT_NE(row, 0) << c.shown;
    EXPECT_EQ(screen_row(row).find(c.shown), 0u) << c.shown;
    EXPECT_EQ(wiring().beeps - bells, c.bells) << c.shown;
    EXPECT_EQ(door_state.must_end, c.reason != 0);  // put back after the shutdown
    door_state_reset();
    serial_reset();
  }
}

TEST_F(DoorOpenTest, LostCarrierSaysSoOnTheLocalScreen) {
  write_file("DOOR.SYS", local_door_sys());
  ASSERT_EQ(open("DOOR.SYS"), DOOR_OPEN_OK);
  door_state.display_on = 0;  // the sysop had the display off
  door_state.exit_reason = EXIT_KEYBOARD_TIMEOUT;
  com_port.carrier_lost = 1;
  close();
  EXPECT_EQ(door_state.exit_reason, EXIT_CARRIER_LOST);
  EXPECT_EQ(door_state.display_on, 1);
  EXPECT_NE(row_showing("CARRIER LOST!!"), 0);
  EXPECT_EQ(row_showing("Keyboard Timeout"), 0);
}

TEST_F(DoorOpenTest, HeldOutputIsThrownAwayAndKeepsTheExitReason) {
  write_file("DOOR.SYS", local_door_sys());
  ASSERT_EQ(open("DOOR.SYS"), DOOR_OPEN_OK);
  door_state.exit_reason = EXIT_SYSOP;
  com_port.carrier_lost = 1;
  com_port.tx_blocked = 1;
  com_port.xoff_held = 1;
  tx_queue.count = 300;
  tx_queue.write_index = 310;
  tx_queue.read_index = 10;
  close();
  EXPECT_EQ(tx_queue.count, 0);
  EXPECT_EQ(tx_queue.write_index, 0);
  EXPECT_EQ(tx_queue.read_index, 0);
  EXPECT_EQ(com_port.xoff_held, 0);
  EXPECT_EQ(door_state.exit_reason, EXIT_SYSOP);
  EXPECT_NE(row_showing("Sysop has requested your return to the board..."), 0);
}

}  // namespace
}  // namespace door_test
