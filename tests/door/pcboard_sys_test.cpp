#include "door/pcboard_sys.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "door/time_limits.h"
#include "door_fixture.h"
#include "pc/dos.h"
#include "state/door_state.h"

namespace door_test {
namespace {

class PcboardSysTest : public DoorTest {
 protected:
  ~PcboardSysTest() override { pcboard_write_back(); }
  int16_t read(const std::string& image) {
    write_file("PCBOARD.SYS", image);
    return read_pcboard_sys("PCBOARD.SYS");
  }
};

TEST_F(PcboardSysTest, NewerLayoutFillsItsFields) {
  ASSERT_EQ(read(pcboard_newer()), DOOR_OPEN_OK);
  const DoorState& d = door_state;
  EXPECT_EQ(d.pcboard_old_layout, 0);
  EXPECT_EQ(d.pcboard_image.size(), 129u);
  EXPECT_EQ(d.display_on, 1);
  EXPECT_EQ(d.printer_on, 0);
  EXPECT_EQ(d.page_bell_on, 1);
  EXPECT_EQ(d.caller_alarm_on, 0);
  EXPECT_EQ(d.error_corrected, 1);
  EXPECT_EQ(d.color_on, 1);
  EXPECT_STREQ(d.dte_text, "38400");
  EXPECT_STREQ(d.connect_text, "14400");
  EXPECT_EQ(d.user_record_no, 42);
  EXPECT_STREQ(d.logon_time, "09:15");
  EXPECT_STREQ(d.user_name, "JOHN PUBLIC ");
  EXPECT_EQ(d.minutes_remaining, 50);
  EXPECT_STREQ(d.node_text, "5");
  EXPECT_STREQ(d.event_time, "12:30");
  EXPECT_EQ(d.event_active, 1);
  EXPECT_EQ(d.event_slide, 0);
  EXPECT_EQ(d.com_number, 1);
}

TEST_F(PcboardSysTest, NameRuleTakesAtMostThreeWords) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"JOHN PUBLIC", "JOHN PUBLIC "},
      {"CHER", "CHER  "},
      {"JOHN Q PUBLIC", "JOHN Q PUBLIC"},
      {"JOHN QUINCY ADAMS JR", "JOHN QUINCY ADAMS"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX"},  // the blank is the last byte
  };
  for (const auto& [field, name] : cases) {
    pcboard_write_back();
    door_state_reset();
    std::string img = pcboard_newer();
    put(img, 84, std::string(25, ' '));
    put(img, 84, field);
    ASSERT_EQ(read(img), DOOR_OPEN_OK) << field;
    EXPECT_EQ(std::string(door_state.user_name), name) << field;
  }
}

TEST_F(PcboardSysTest, NodeByteAndNode255) {
  std::string img = pcboard_newer();
  img[111] = static_cast<char>(255);
  img += "\x2c\x01";
  ASSERT_EQ(read(img), DOOR_OPEN_OK);
  EXPECT_STREQ(door_state.node_text, "300");

  pcboard_write_back();
  door_state_reset();
  img = pcboard_newer();
  img[111] = static_cast<char>(255);
  img += "\x39\x30";  // 12345: the status line shows its thousands
  ASSERT_EQ(read(img), DOOR_OPEN_OK);
  EXPECT_STREQ(door_state.node_whole_text, "12345");
  EXPECT_STREQ(door_state.node_text, "12K");
}

TEST_F(PcboardSysTest, GraphicsByteSevenLeavesColourAsItWas) {
  for (const auto& [byte, before, after] : std::vector<std::tuple<char, uint16_t, uint16_t>>{
           {'Y', 0, 1}, {'N', 1, 0}, {'7', 0, 0}, {'7', 1, 1}}) {
    pcboard_write_back();
    door_state_reset();
    door_state.color_on = before;
    std::string img = pcboard_newer();
    img[11] = byte;
    ASSERT_EQ(read(img), DOOR_OPEN_OK);
    EXPECT_EQ(door_state.color_on, after) << byte << before;
  }
}

TEST_F(PcboardSysTest, OlderLayoutFillsItsFields) {
  ASSERT_EQ(read(pcboard_older()), DOOR_OPEN_OK);
  const DoorState& d = door_state;
  EXPECT_EQ(d.pcboard_old_layout, 1);
  EXPECT_EQ(d.display_on, 1);
  EXPECT_EQ(d.caller_alarm_on, 1);
  EXPECT_STREQ(d.connect_text, "2400");
  EXPECT_EQ(d.com_number, 1);
  EXPECT_STREQ(d.user_name, "MARY SMITH ");
  EXPECT_EQ(d.color_on, 1);
  EXPECT_EQ(d.user_record_no, 7);
  EXPECT_EQ(d.time_allowed, 60);
  EXPECT_STREQ(d.logon_time, "09:30");
  EXPECT_EQ(d.error_corrected, 1);
  EXPECT_STREQ(d.node_text, "   ");
}

TEST_F(PcboardSysTest, OlderLayoutLocalSpeedBecomesLocal) {
  std::string img = pcboard_older();
  put(img, 10, "Loca");
  ASSERT_EQ(read(img), DOOR_OPEN_OK);
  EXPECT_STREQ(door_state.connect_text, "Local");
  EXPECT_EQ(door_state.com_number, 0);
}

TEST_F(PcboardSysTest, MbfToInt) {
  struct Case {
    uint8_t bytes[4];
    int16_t value;
  };
  const std::vector<Case> cases = {
      {{0x00, 0x00, 0x61, 0x8C}, 3600},  {{0x00, 0x00, 0x00, 0x81}, 1},  // 1.0
      {{0x00, 0x00, 0x35, 0x87}, 90},                                    // 90.5 truncated
      {{0x00, 0x00, 0xE1, 0x8C}, -3600},                                 // sign bit
      {{0x12, 0x34, 0x56, 0x00}, 0},                                     // exponent 0
      {{0x00, 0x00, 0x00, 0x80}, 0},                                     // 0.5
      {{0x00, 0xFE, 0x7F, 0x8F}, 32767},                                 // the largest that fits
      {{0x00, 0x00, 0x00, 0x91}, 32767},                                 // 65536 saturates
      {{0x00, 0x00, 0x00, 0xFF}, 32767},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mbf_to_int(c.bytes), c.value) << std::hex << +c.bytes[0] << " " << +c.bytes[1] << " "
                                            << +c.bytes[2] << " " << +c.bytes[3];
  }
}

TEST_F(PcboardSysTest, BlankCallerAndShortFilesAreResultTwo) {
  std::string blank = pcboard_newer();
  put(blank, 9, std::string(20, ' '));
  std::string newer128 = pcboard_newer();
  newer128.resize(128);
  std::string older127 = pcboard_older();
  older127.resize(127);
  for (const std::string& img : {blank, newer128, older127, std::string(), std::string("-1")}) {
    door_state_reset();
    EXPECT_EQ(read(img), DOOR_OPEN_CANNOT_READ) << img.size();
    // A failed start keeps nothing open: the file can be opened again at once.
    uint16_t h;
    ASSERT_EQ(pc::dos_open("PCBOARD.SYS", pc::Access::read, pc::Share::deny_none, h), pc::kDosOk);
    pc::dos_close(h);
  }
  door_state_reset();
  ASSERT_EQ(read(pcboard_older()), DOOR_OPEN_OK);  // 128 bytes are enough for the older layout
}

TEST_F(PcboardSysTest, HeldOpenForTheRunSoNobodyElseGetsIn) {
  ASSERT_EQ(read(pcboard_newer()), DOOR_OPEN_OK);
  uint16_t h;
  EXPECT_NE(pc::dos_open("PCBOARD.SYS", pc::Access::read, pc::Share::deny_none, h), pc::kDosOk);
  EXPECT_EQ(read_pcboard_sys("PCBOARD.SYS"), DOOR_OPEN_CANNOT_OPEN);
  pcboard_write_back();
  ASSERT_EQ(pc::dos_open("PCBOARD.SYS", pc::Access::read, pc::Share::deny_none, h), pc::kDosOk);
  pc::dos_close(h);
  EXPECT_EQ(read_pcboard_sys("NOWHERE.SYS"), DOOR_OPEN_CANNOT_OPEN);
}

TEST_F(PcboardSysTest, WriteBackPutsTheWholeImageOverTheFile) {
  const std::string original = pcboard_newer() + "tail";
  ASSERT_EQ(read(original), DOOR_OPEN_OK);
  store_pcboard_word(-1, 109);
  door_state.pcboard_image[2] = '-';
  door_state.pcboard_image[3] = '1';
  door_state.pcboard_image[8] = 'X';
  store_pcboard_word(7, static_cast<uint16_t>(door_state.pcboard_image.size() - 1));  // no room
  pcboard_write_back();
  EXPECT_EQ(door_state.pcboard_file, -1);
  std::string expected = original;
  put(expected, 109, "\xFF\xFF");
  put(expected, 2, "-1");
  expected[8] = 'X';
  EXPECT_EQ(read_file("PCBOARD.SYS"), expected);
}

}  // namespace
}  // namespace door_test
