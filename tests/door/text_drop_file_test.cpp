#include "door/text_drop_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "state/door_state.h"

namespace door_test {
namespace {

class TextDropFileTest : public DoorTest {
 protected:
  int16_t read(DropKind kind, const std::string& name, const std::string& bytes) {
    write_file(name, bytes);
    door_state.drop_kind = kind;
    return read_text_drop_file(name.c_str());
  }
  int16_t read_door_sys(const std::vector<std::string>& lines) {
    return read(DOOR_SYS, "DOOR.SYS", crlf(lines));
  }
};

TEST_F(TextDropFileTest, DoorSysFillsEveryFieldItNames) {
  start_clock_at(13, 45, 30);
  std::vector<std::string> l = door_sys_lines();
  l[5] = "N";       // display
  l[8] = "Y";       // caller alarm
  l[43] = "08:00";  // time of this call, never taken
  ASSERT_EQ(read_door_sys(l), DOOR_OPEN_OK);
  const DoorState& d = door_state;
  EXPECT_EQ(d.com_number, 2);
  EXPECT_STREQ(d.connect_text, "14400");
  EXPECT_STREQ(d.node_text, "7");
  EXPECT_STREQ(d.dte_text, "38400");
  EXPECT_EQ(d.display_on, 0);
  EXPECT_EQ(d.printer_on, 0);
  EXPECT_EQ(d.page_bell_on, 1);
  EXPECT_EQ(d.caller_alarm_on, 1);
  EXPECT_STREQ(d.user_name, "JOHN Q PUBLIC");
  EXPECT_STREQ(d.user_city, "Springfield, ST");
  EXPECT_STREQ(d.security_text, "110");
  EXPECT_EQ(d.minutes_remaining, 45);
  EXPECT_EQ(d.color_on, 1);
  EXPECT_EQ(d.user_record_no, 123);
  EXPECT_EQ(d.error_corrected, 1);
  EXPECT_STREQ(d.logon_time, "13:45");  // when the file was read
}

TEST_F(TextDropFileTest, DoorSysOnComZeroIsLocalAndPassesTheSpeedLineOver) {
  std::vector<std::string> l = door_sys_lines();
  l[0] = "COM0:";
  l[1] = "2400";
  ASSERT_EQ(read_door_sys(l), DOOR_OPEN_OK);
  EXPECT_EQ(door_state.com_number, 0);
  EXPECT_STREQ(door_state.connect_text, "Local");
  EXPECT_STREQ(door_state.node_text, "7");
  EXPECT_STREQ(door_state.user_name, "JOHN Q PUBLIC");
}

TEST_F(TextDropFileTest, DoorSysSpeedIsCutToFiveCharacters) {
  for (const auto& [line, speed] : std::vector<std::pair<std::string, std::string>>{
           {"14400", "14400"}, {"115200", "11520"}, {"300", "300"}}) {
    door_state_reset();
    std::vector<std::string> l = door_sys_lines();
    l[1] = line;
    ASSERT_EQ(read_door_sys(l), DOOR_OPEN_OK);
    EXPECT_STREQ(door_state.connect_text, speed.c_str()) << line;
    EXPECT_STREQ(door_state.node_text, "7") << line;
  }
}

TEST_F(TextDropFileTest, SwitchIsOneWhenTheCharacterCodeIsOdd) {
  for (const auto& [ch, value] : std::vector<std::pair<std::string, uint16_t>>{
           {"Y", 1}, {"y", 1}, {"1", 1}, {"-", 1}, {"N", 0}, {"n", 0}, {"0", 0}, {" ", 0}}) {
    door_state_reset();
    std::vector<std::string> l = door_sys_lines();
    l[5] = ch;
    ASSERT_EQ(read_door_sys(l), DOOR_OPEN_OK);
    EXPECT_EQ(door_state.display_on, value) << "'" << ch << "'";
    EXPECT_EQ(door_state.printer_on, 0) << "'" << ch << "'";
  }
}

TEST_F(TextDropFileTest, DoorSysGraphicsLineDecidesColour) {
  for (const auto& [line, colour] :
       std::vector<std::pair<std::string, uint16_t>>{{"GR", 1}, {"NG", 0}, {"7E", 0}}) {
    door_state_reset();
    std::vector<std::string> l = door_sys_lines();
    l[19] = line;
    ASSERT_EQ(read_door_sys(l), DOOR_OPEN_OK);
    EXPECT_EQ(door_state.color_on, colour) << line;
    EXPECT_EQ(door_state.user_record_no, 123) << line;
  }
}

TEST_F(TextDropFileTest, DoorSysShortFormsStopAfterTheirLastLine) {
  // Only the full form reaches line 38; the 31- and 35-line forms leave error_corrected alone.
  for (size_t count : {31u, 35u, 40u, 52u}) {
    door_state_reset();
    std::vector<std::string> l = door_sys_lines();
    l.resize(count);
    ASSERT_EQ(read_door_sys(l), DOOR_OPEN_OK) << count;
    EXPECT_EQ(door_state.user_record_no, 123) << count;
    EXPECT_EQ(door_state.error_corrected, count >= 38 ? 1 : 0) << count;
  }
}

TEST_F(TextDropFileTest, DoorSysStopsByItsLineCountNotByItsLines) {
  // The four switches packed on one line put every later line three places earlier, so the
  // 35th line holds line 38: a 35-line file still stops, a 36-line one reads it.
  std::vector<std::string> l = door_sys_lines();
  l.erase(l.begin() + 6, l.begin() + 9);
  l[5] = "NxYxNxY";
  l.resize(36);
  l[34] = "Y";
  for (size_t count : {35u, 36u}) {
    door_state_reset();
    ASSERT_EQ(read_door_sys({l.begin(), l.begin() + static_cast<long>(count)}), DOOR_OPEN_OK);
    EXPECT_EQ(door_state.display_on, 0) << count;
    EXPECT_EQ(door_state.printer_on, 1) << count;
    EXPECT_EQ(door_state.caller_alarm_on, 1) << count;
    EXPECT_STREQ(door_state.user_name, "JOHN Q PUBLIC") << count;
    EXPECT_EQ(door_state.error_corrected, count == 36 ? 1 : 0) << count;
  }
}

TEST_F(TextDropFileTest, ShortFileLeavesTheFieldsOfMissingLinesAsTheyWere) {
  struct Case {
    const char* what;
    std::string bytes;
    uint16_t display_on;
    int16_t minutes;
  };
  const std::vector<std::string> all = door_sys_lines();
  auto first = [&](size_t n) { return crlf({all.begin(), all.begin() + static_cast<long>(n)}); };
  const std::vector<Case> cases = {
      {"empty file", "", 1, 77},
      {"a COM line without its colon at the very end", "COM2", 1, 77},
      {"ends on the first switch, no line end", first(5) + "N", 0, 77},
      {"ends in the middle of the name", first(9) + "JOHN", 1, 77},
      {"ends after line 19", first(19), 1, 45},
      {"ends on one character of the graphics line", first(19) + "G", 1, 45},
  };
  for (const Case& c : cases) {
    door_state_reset();
    door_state.minutes_remaining = 77;
    door_state.color_on = 1;
    door_state.user_record_no = 9;
    door_state.error_corrected = 1;
    ASSERT_EQ(read(DOOR_SYS, "DOOR.SYS", c.bytes), DOOR_OPEN_OK) << c.what;
    EXPECT_EQ(door_state.display_on, c.display_on) << c.what;
    EXPECT_EQ(door_state.minutes_remaining, c.minutes) << c.what;
    EXPECT_EQ(door_state.color_on, 1) << c.what;
    EXPECT_EQ(door_state.user_record_no, 9) << c.what;
    EXPECT_EQ(door_state.error_corrected, 1) << c.what;
  }
}

TEST_F(TextDropFileTest, TrailingCtrlZAndLoneLastCrAreDropped) {
  std::vector<std::string> l = door_sys_lines();
  l.resize(9);
  ASSERT_EQ(read(DOOR_SYS, "DOOR.SYS", crlf(l) + "JOHN Q PUBLIC\r"), DOOR_OPEN_OK);
  EXPECT_STREQ(door_state.user_name, "JOHN Q PUBLIC");

  door_state_reset();
  door_state.minutes_remaining = 77;
  ASSERT_EQ(read(GENERIC_SYS, "GENERIC.SYS", crlf({"BOARD", "COM0:"}) + "\x1a"), DOOR_OPEN_OK);
  EXPECT_EQ(door_state.minutes_remaining, 77);  // no third line
}

TEST_F(TextDropFileTest, ALoneCrInsideALineStaysACharacter) {
  std::vector<std::string> l = door_sys_lines();
  l[9] = "JOHN\rPUBLIC";
  ASSERT_EQ(read_door_sys(l), DOOR_OPEN_OK);
  EXPECT_STREQ(door_state.user_name, "JOHN\rPUBLIC");
  EXPECT_STREQ(door_state.user_city, "Springfield, ST");
}

std::vector<std::string> dorinfo_lines() {
  return {"THE BOARD",       "SYS", "OP",  "COM2", "2400 BAUD,N,8,1", "0", "JOHN", "PUBLIC",
          "Springfield, ST", "2",   "110", "45"};
}

TEST_F(TextDropFileTest, DorinfoJoinsTheNamesAndReadsItsLines) {
  ASSERT_EQ(read(DORINFO_DEF, "DORINFO1.DEF", crlf(dorinfo_lines())), DOOR_OPEN_OK);
  const DoorState& d = door_state;
  EXPECT_EQ(d.com_number, 2);
  EXPECT_STREQ(d.connect_text, "2400 ");
  EXPECT_STREQ(d.user_name, "JOHN PUBLIC");
  EXPECT_STREQ(d.user_city, "Springfield, ST");
  EXPECT_EQ(d.color_on, 1);
  EXPECT_STREQ(d.security_text, "110");
  EXPECT_EQ(d.minutes_remaining, 45);
  EXPECT_EQ(d.display_on, 1);
  EXPECT_STREQ(d.node_text, "   ");  // the node comes from the file's name
}

TEST_F(TextDropFileTest, DorinfoGraphicsIsBitOneOfTheNumber) {
  for (const auto& [line, colour] :
       std::vector<std::pair<std::string, uint16_t>>{{"0", 0}, {"1", 0}, {"2", 1}, {"3", 1}}) {
    door_state_reset();
    std::vector<std::string> l = dorinfo_lines();
    l[9] = line;
    ASSERT_EQ(read(DORINFO_DEF, "DORINFO1.DEF", crlf(l)), DOOR_OPEN_OK);
    EXPECT_EQ(door_state.color_on, colour) << line;
  }
}

TEST_F(TextDropFileTest, DorinfoEdgesOfTheJoinAndTheComLine) {
  std::vector<std::string> l = dorinfo_lines();
  l[3] = "COM0";
  l[6] = "BARTHOLOMEW-ALEXANDER-JONES";  // a first name of 25 characters or more
  ASSERT_EQ(read(DORINFO_DEF, "DORINFO1.DEF", crlf(l)), DOOR_OPEN_OK);
  EXPECT_STREQ(door_state.connect_text, "Local");
  EXPECT_STREQ(door_state.user_name, "BARTHOLOMEW-ALEXANDER-JON");
  EXPECT_STREQ(door_state.user_city, "Springfield, ST");

  // The caller's handle on the first-name line and no last name: no blank after it.
  door_state_reset();
  l = dorinfo_lines();
  l[6] = "anna";
  l[7] = "";
  ASSERT_EQ(read(DORINFO_DEF, "DORINFO1.DEF", crlf(l)), DOOR_OPEN_OK);
  EXPECT_STREQ(door_state.user_name, "anna");
  EXPECT_STREQ(door_state.user_city, "Springfield, ST");

  // The first name as the file's last line: nothing to join it with.
  door_state_reset();
  l = dorinfo_lines();
  l.resize(7);
  ASSERT_EQ(read(DORINFO_DEF, "DORINFO1.DEF", crlf(l)), DOOR_OPEN_OK);
  EXPECT_STREQ(door_state.user_name, "JOHN");
}

std::vector<std::string> callinfo_lines() {
  std::vector<std::string> l(38, "0");
  l[0] = "MARY SMITH";
  l[1] = "3";
  l[2] = "Springfield, ST";
  l[3] = "20";
  l[4] = "60";
  l[5] = "COLOR";
  l[7] = "31";
  l[18] = "Yes";
  l[26] = "Z";
  l[28] = "Remote";
  l[29] = "COM3";
  l[31] = "19200";
  l[33] = "Y";
  l[36] = "12";
  return l;
}

TEST_F(TextDropFileTest, CallinfoReadsItsLines) {
  ASSERT_EQ(read(CALLINFO_BBS, "CALLINFO.BBS", crlf(callinfo_lines())), DOOR_OPEN_OK);
  const DoorState& d = door_state;
  EXPECT_STREQ(d.user_name, "MARY SMITH");
  EXPECT_STREQ(d.connect_text, "9600");
  EXPECT_STREQ(d.user_city, "Springfield, ST");
  EXPECT_STREQ(d.security_text, "20");
  EXPECT_EQ(d.minutes_remaining, 60);
  EXPECT_EQ(d.color_on, 1);
  EXPECT_EQ(d.user_record_no, 31);
  EXPECT_EQ(d.com_number, 3);
  EXPECT_STREQ(d.dte_text, "19200");
  EXPECT_EQ(d.error_corrected, 1);
  EXPECT_STREQ(d.node_text, "12");
}

TEST_F(TextDropFileTest, CallinfoSpeedDigit) {
  // 7 is a rate of no code: the DTE line's (19200 here). A line of digits is the rate itself.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0", "2400"},  {"1", "300"},   {"2", "1200"},  {"3", "9600"},  {"4", "19200"},
      {"5", "Local"}, {"6", "38400"}, {"7", "19200"}, {"8", "keep"}, {"57600", "57600"}};
  for (const auto& [digit, speed] : cases) {
    door_state_reset();
    std::strcpy(door_state.connect_text, "keep");
    std::vector<std::string> l = callinfo_lines();
    l[1] = digit;
    l[5] = "MONO";
    ASSERT_EQ(read(CALLINFO_BBS, "CALLINFO.BBS", crlf(l)), DOOR_OPEN_OK);
    EXPECT_STREQ(door_state.connect_text, speed.c_str()) << digit;
    EXPECT_EQ(door_state.color_on, 0) << digit;
    EXPECT_STREQ(door_state.node_text, "12") << digit;
  }
}

TEST_F(TextDropFileTest, CallinfoLine29StartingWithLIsLocal) {
  std::vector<std::string> l = callinfo_lines();
  l[28] = "LOCAL";
  ASSERT_EQ(read(CALLINFO_BBS, "CALLINFO.BBS", crlf(l)), DOOR_OPEN_OK);
  EXPECT_STREQ(door_state.connect_text, "Local");
}

// CALLINFO.BBS as two BBS packages of today write it, 36 lines with LOCAL or REMOTE on line 28
// and the COM line on 29: one with the speed as a code and the caller's birthday before the DTE
// rate, the other with the rate itself on line 2 and no birthday.
std::vector<std::string> callinfo_36_lines() {
  std::vector<std::string> l(36, "0");
  l[0] = "Anna Example";
  l[1] = "7";  // a rate of no code: the DTE line's
  l[2] = "Springfield, USA";
  l[3] = "50";
  l[4] = "37";
  l[5] = "COLOR";
  l[6] = "SECRET";
  l[7] = "12";
  l[8] = "2220";
  l[9] = "13:45";
  l[10] = "13:45 12/22/26";
  l[11] = "";  // no conferences
  l[16] = "555-0100";
  l[17] = "12/21/26";
  l[18] = "NOVICE";
  l[19] = "Z";
  l[20] = "12/21/26";
  l[22] = "24";
  l[26] = "8";
  l[27] = "REMOTE";
  l[28] = "COM1";
  l[29] = "01/02/80";
  l[30] = "57600";
  l[31] = "FALSE";
  l[32] = "Normal Connection";
  l[33] = "12/22/26 13:45";
  l[34] = "2";
  l[35] = "1";
  return l;
}

std::vector<std::string> callinfo_36_rate_lines() {
  std::vector<std::string> l = callinfo_36_lines();
  l[1] = "57600";
  l.erase(l.begin() + 29);  // no birthday
  l.push_back("0");
  return l;
}

TEST_F(TextDropFileTest, CallinfoOfTodaysBoardsIn36Lines) {
  for (const auto& [what, lines] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"speed code, birthday", callinfo_36_lines()},
           {"rate on line 2, no birthday", callinfo_36_rate_lines()}}) {
    door_state = DoorState{};
    ASSERT_EQ(read(CALLINFO_BBS, "CALLINFO.BBS", crlf(lines)), DOOR_OPEN_OK) << what;
    const DoorState& d = door_state;
    EXPECT_STREQ(d.user_name, "Anna Example") << what;
    EXPECT_STREQ(d.connect_text, "57600") << what;
    EXPECT_STREQ(d.user_city, "Springfield, USA") << what;
    EXPECT_STREQ(d.security_text, "50") << what;
    EXPECT_EQ(d.minutes_remaining, 37) << what;
    EXPECT_EQ(d.color_on, 1) << what;
    EXPECT_EQ(d.user_record_no, 12) << what;
    EXPECT_EQ(d.com_number, 1) << what;
    EXPECT_STREQ(d.dte_text, "57600") << what;
    EXPECT_STREQ(d.node_text, "2") << what;
  }
}

TEST_F(TextDropFileTest, Callinfo36LinesLocalOnLine28) {
  std::vector<std::string> l = callinfo_36_lines();
  l[1] = "4";
  l[27] = "LOCAL";
  ASSERT_EQ(read(CALLINFO_BBS, "CALLINFO.BBS", crlf(l)), DOOR_OPEN_OK);
  EXPECT_STREQ(door_state.connect_text, "Local");
  EXPECT_STREQ(door_state.node_text, "2");
}

TEST_F(TextDropFileTest, GenericSysHasNoCallerNameAndNoColour) {
  ASSERT_EQ(read(GENERIC_SYS, "GENERIC.SYS", crlf({"BOARD", "COM0:", "30"})), DOOR_OPEN_OK);
  EXPECT_EQ(door_state.com_number, 0);
  EXPECT_STREQ(door_state.connect_text, "Local");
  EXPECT_EQ(door_state.minutes_remaining, 30);
  EXPECT_STREQ(door_state.user_name, "");
  EXPECT_EQ(door_state.color_on, 0);
  EXPECT_EQ(door_state.display_on, 1);

  door_state_reset();
  ASSERT_EQ(read(GENERIC_SYS, "GENERIC.SYS", crlf({"BOARD", "COM2:", "30"})), DOOR_OPEN_OK);
  EXPECT_EQ(door_state.com_number, 2);
  EXPECT_STREQ(door_state.connect_text, "");
}

std::vector<std::string> door32_lines() {
  return {"2", "7", "38400", "Example BBS 1.0", "12", "Anna Example", "anna", "50", "37", "1", "2"};
}

TEST_F(TextDropFileTest, Door32SysReadsTheConnectionAndTheCaller) {
  ASSERT_EQ(read(DOOR32_SYS, "DOOR32.SYS", crlf(door32_lines())), DOOR_OPEN_OK);
  const DoorState& d = door_state;
  EXPECT_EQ(d.comm_type, 2);
  EXPECT_EQ(d.comm_handle, 7);
  EXPECT_STREQ(d.connect_text, "38400");
  EXPECT_EQ(d.user_record_no, 12);
  EXPECT_STREQ(d.user_name, "Anna Example");
  EXPECT_STREQ(d.user_handle, "anna");
  EXPECT_STREQ(d.security_text, "50");
  EXPECT_EQ(d.minutes_remaining, 37);
  EXPECT_EQ(d.color_on, 1);
  EXPECT_STREQ(d.node_text, "2");
  EXPECT_EQ(d.display_on, 1);
  EXPECT_STREQ(d.user_city, "");
}

TEST_F(TextDropFileTest, Door32SysColourForEveryEmulationButAscii) {
  // Some boards write the emulation as its name, in any case.
  const std::vector<std::pair<std::string, uint16_t>> cases = {
      {"0", 0},     {"1", 1},    {"2", 1},    {"3", 1},      {"4", 1},   {"ASCII", 0},
      {"ascii", 0}, {"ANSI", 1}, {"Ansi", 1}, {"AVATAR", 1}, {"rip", 1}, {"ANSIX", 0}};
  for (const auto& [line, colour] : cases) {
    door_state = DoorState{};
    std::vector<std::string> l = door32_lines();
    l[9] = line;
    ASSERT_EQ(read(DOOR32_SYS, "DOOR32.SYS", crlf(l)), DOOR_OPEN_OK);
    EXPECT_EQ(door_state.color_on, colour) << line;
    EXPECT_STREQ(door_state.node_text, "2") << line;
  }
}

TEST_F(TextDropFileTest, Door32SysShortFileAndACallerKnownByTheHandleAlone) {
  // A file that stops after the handle keeps the fields of the missing lines.
  door_state.minutes_remaining = 77;
  ASSERT_EQ(read(DOOR32_SYS, "DOOR32.SYS", crlf({"0", "-1"})), DOOR_OPEN_OK);
  EXPECT_EQ(door_state.comm_type, 0);
  EXPECT_EQ(door_state.comm_handle, -1);
  EXPECT_EQ(door_state.minutes_remaining, 77);

  door_state = DoorState{};
  std::vector<std::string> l = door32_lines();
  l[5] = "";
  ASSERT_EQ(read(DOOR32_SYS, "DOOR32.SYS", crlf(l)), DOOR_OPEN_OK);
  EXPECT_STREQ(door_state.user_name, "anna");
  EXPECT_STREQ(door_state.security_text, "50");
}

// Every text kind reads the same fields whether its lines end with CR LF, as DOS wrote them, with
// LF alone, as BBSes on Unix write them, or with a mix of the two.
TEST_F(TextDropFileTest, EveryKindReadsTheSameFieldsWhateverItsLineEnds) {
  struct Fields {
    int16_t com_number;
    const char* connect_text;
    const char* node_text;
    const char* user_name;
    const char* user_city;
    const char* security_text;
    int16_t minutes_remaining;
    uint16_t color_on;
    int16_t user_record_no;
    uint16_t error_corrected;
  };
  struct Kind {
    DropKind kind;
    const char* file;
    std::vector<std::string> lines;
    Fields expected;
  };
  const std::vector<Kind> kinds = {
      {DOOR_SYS, "DOOR.SYS", door_sys_lines(),
       {2, "14400", "7", "JOHN Q PUBLIC", "Springfield, ST", "110", 45, 1, 123, 1}},
      {DORINFO_DEF, "DORINFO1.DEF", dorinfo_lines(),
       {2, "2400 ", "   ", "JOHN PUBLIC", "Springfield, ST", "110", 45, 1, 0, 0}},
      {CALLINFO_BBS, "CALLINFO.BBS", callinfo_lines(),
       {3, "9600", "12", "MARY SMITH", "Springfield, ST", "20", 60, 1, 31, 1}},
      {GENERIC_SYS, "GENERIC.SYS", {"BOARD", "COM2:", "30"}, {2, "", "   ", "", "", "", 30, 0, 0, 0}},
      {DOOR32_SYS, "DOOR32.SYS", door32_lines(),
       {0, "38400", "2", "Anna Example", "", "50", 37, 1, 12, 0}},
  };
  struct Style {
    const char* what;
    std::string (*end_of)(size_t line);  // the line end after line index i
  };
  const Style styles[] = {
      {"CR LF", [](size_t) { return std::string("\r\n"); }},
      {"LF", [](size_t) { return std::string("\n"); }},
      {"mixed, LF first", [](size_t i) { return std::string(i % 2 ? "\r\n" : "\n"); }},
      {"mixed, CR LF first", [](size_t i) { return std::string(i % 2 ? "\n" : "\r\n"); }},
  };
  for (const Kind& k : kinds) {
    for (const Style& style : styles) {
      std::string bytes;
      for (size_t i = 0; i < k.lines.size(); ++i) bytes += k.lines[i] + style.end_of(i);
      door_state = DoorState{};
      ASSERT_EQ(read(k.kind, k.file, bytes), DOOR_OPEN_OK);
      const DoorState& d = door_state;
      const Fields& e = k.expected;
      const std::string at = std::string(k.file) + ", " + style.what;
      EXPECT_EQ(d.com_number, e.com_number) << at;
      EXPECT_STREQ(d.connect_text, e.connect_text) << at;
      EXPECT_STREQ(d.node_text, e.node_text) << at;
      EXPECT_STREQ(d.user_name, e.user_name) << at;
      EXPECT_STREQ(d.user_city, e.user_city) << at;
      EXPECT_STREQ(d.security_text, e.security_text) << at;
      EXPECT_EQ(d.minutes_remaining, e.minutes_remaining) << at;
      EXPECT_EQ(d.color_on, e.color_on) << at;
      EXPECT_EQ(d.user_record_no, e.user_record_no) << at;
      EXPECT_EQ(d.error_corrected, e.error_corrected) << at;
    }
  }
}

TEST_F(TextDropFileTest, NumbersFollowTheAtoiRuleAndSaturate) {
  for (const auto& [line, value] : std::vector<std::pair<std::string, int16_t>>{
           {"  12x", 12}, {"-5", -5}, {"abc", 0}, {"123456", 12345}, {"99999", 32767}}) {
    door_state_reset();
    ASSERT_EQ(read(GENERIC_SYS, "GENERIC.SYS", crlf({"BOARD", "COM0:", line})), DOOR_OPEN_OK);
    EXPECT_EQ(door_state.minutes_remaining, value) << line;
  }
}

TEST_F(TextDropFileTest, MissingFileIsResultOne) {
  door_state.drop_kind = DOOR_SYS;
  EXPECT_EQ(read_text_drop_file("NOWHERE.SYS"), DOOR_OPEN_CANNOT_OPEN);
  EXPECT_EQ(door_state.display_on, 0);
}

TEST_F(TextDropFileTest, FileTooLargeForOneBufferIsResultNine) {
  EXPECT_EQ(read(DOOR_SYS, "DOOR.SYS", std::string(70000, 'x')), DOOR_OPEN_NO_MEMORY);
}

}  // namespace
}  // namespace door_test
