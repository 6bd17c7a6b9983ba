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

TEST_F(TextDropFileTest, LfOnlyFileIsOneLine) {
  std::string bytes;
  for (const std::string& line : door_sys_lines()) bytes += line + "\n";
  ASSERT_EQ(read(DOOR_SYS, "DOOR.SYS", bytes), DOOR_OPEN_OK);
  EXPECT_EQ(door_state.com_number, 2);
  EXPECT_STREQ(door_state.user_name, "");
  EXPECT_EQ(door_state.minutes_remaining, 0);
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
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0", "2400"},  {"1", "300"},   {"2", "1200"}, {"3", "9600"},
      {"4", "19200"}, {"5", "Local"}, {"7", "keep"}};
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
