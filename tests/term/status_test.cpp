// The sysop status line: each page's text at its columns for each drop file, the node field and
// its attribute, the sysop's next-caller flag, Alt-H's walk through the pages and the refresh.
#include "term/status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "serial/com_port.h"
#include "serial/tick.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "term/keys.h"
#include "term/local_cursor.h"
#include "term/scroll_region.h"
#include "term/sysop.h"
#include "term/upcalls.h"

namespace {

using testing_pc::screen_attr;
using testing_pc::screen_char;
using testing_pc::screen_row;

// An 80-column row of blanks with texts placed at their columns (1-based).
std::string row_of(const std::vector<std::pair<int, std::string>>& texts) {
  std::string row(80, ' ');
  for (const auto& [col, text] : texts)
    row.replace(static_cast<size_t>(col - 1), text.size(), text);
  return row;
}

class StatusLine : public testing_pc::LocalRun {
 protected:
  void SetUp() override {
    LocalRun::SetUp();
    term_upcalls.door_name = "ZIDIVOZO";
    term_upcalls.read_clock = [](char* text) { std::strcpy(text, "10:05:33"); };
    std::strcpy(door_state.date_text, "12/22/26");
    std::strcpy(door_state.logon_time, "09:30");
    std::strcpy(door_state.connect_text, "Local");
    std::strcpy(door_state.user_name, "Ada Player");
    door_state.user_record_no = 12;
  }
  // The fields a reader of each drop file leaves for a local caller.
  void door_sys() {
    door_state.drop_kind = DOOR_SYS;
    std::strcpy(door_state.node_text, "1");
    std::strcpy(door_state.user_city, "Paris, FR");
    std::strcpy(door_state.security_text, "100");
  }
  void pcboard(std::string flag = " ") {
    door_state.drop_kind = PCBOARD_SYS;
    std::strcpy(door_state.node_text, "5");
    std::strcpy(door_state.user_name, "ADA PLAYER ");  // the name rule's trailing blank
    door_state.pcboard_image.assign(129, ' ');
    door_state.pcboard_image[8] = static_cast<uint8_t>(flag[0]);
  }
  void open_run() {
    status_blank();
    status_refresh();
  }
  static void press(uint8_t scan) {
    testing_pc::type_scan(scan);
    door_get_key();
  }
};

TEST_F(StatusLine, CallerPageForEachDropFile) {
  struct Case {
    const char* name;
    DropKind kind;
    const char* node;
    std::string row24, row25;
  } cases[] = {
      {"DOOR.SYS", DOOR_SYS, "1",
       row_of({{1, "1"}, {3, "(Local) Ada Player - Paris, FR"}, {69, "10:05 09:30"}}),
       row_of({{1, "12/22/26  Sec=100"}, {46, "ALT-H=Help"}, {72, "ZIDIVOZO"}})},
      {"DOOR32.SYS", DOOR32_SYS, "1",
       row_of({{1, "1"}, {3, "(Local) Ada Player - Paris, FR"}, {69, "10:05 09:30"}}),
       row_of({{1, "12/22/26  Sec=100"}, {46, "ALT-H=Help"}, {72, "ZIDIVOZO"}})},
      {"CALLINFO.BBS", CALLINFO_BBS, "",
       row_of({{1, "(Local) Ada Player - Paris, FR"}, {69, "10:05 09:30"}}),
       row_of({{1, "12/22/26  Sec=100"}, {46, "ALT-H=Help"}, {72, "ZIDIVOZO"}})},
      {"DORINFO1.DEF", DORINFO_DEF, "1",
       row_of({{1, "1"}, {3, "(Local) Ada Player - Paris, FR"}, {69, "10:05 09:30"}}),
       row_of({{1, "12/22/26  Sec=100"}, {46, "ALT-H=Help"}, {72, "ZIDIVOZO"}})},
      // Toggles after the date, no security level; no name, speed or node for GENERIC.SYS.
      {"PCBOARD.SYS", PCBOARD_SYS, "5",
       row_of({{1, "5"}, {3, "(Local) ADA PLAYER  - Paris, FR"}, {69, "10:05 09:30"}}),
       row_of({{1, "12/22/26"}, {19, "(A)(B)(P)"}, {46, "ALT-H=Help"}, {72, "ZIDIVOZO"}})},
      {"GENERIC.SYS", GENERIC_SYS, "   ", row_of({{69, "10:05 09:30"}}),
       row_of({{1, "12/22/26"}, {19, "(A)(B)(P)"}, {46, "ALT-H=Help"}, {72, "ZIDIVOZO"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    door_sys();
    door_state.drop_kind = c.kind;
    std::strcpy(door_state.node_text, c.node);
    if (c.kind == PCBOARD_SYS) pcboard();
    if (c.kind == GENERIC_SYS) door_state.user_name[0] = door_state.user_city[0] = '\0';
    door_state.caller_alarm_on = door_state.page_bell_on = door_state.printer_on = 1;
    open_run();
    EXPECT_EQ(screen_row(24), c.row24);
    EXPECT_EQ(screen_row(25), c.row25);
    EXPECT_STREQ(door_state.clock_text, "10:05:33") << "the clock is read for the page";
    EXPECT_EQ(screen_attr(25, 80), 112) << "the bar reaches column 80";
  }
}

TEST_F(StatusLine, NodeFieldAttributes) {
  door_sys();
  open_run();
  EXPECT_EQ(screen_attr(24, 1), 11) << "the node number in light cyan";
  EXPECT_EQ(screen_attr(24, 2), 11);
  EXPECT_EQ(screen_attr(24, 3), 112);
  door_state.drop_kind = GENERIC_SYS;
  std::strcpy(door_state.node_text, "   ");
  open_run();
  for (int col = 1; col <= 4; ++col) EXPECT_EQ(screen_attr(24, col), 112) << col;
  pcboard();
  door_state.pcboard_old_layout = 1;
  std::strcpy(door_state.node_text, "   ");
  open_run();
  EXPECT_EQ(screen_attr(24, 1), 112) << "the older layout has no node";
}

TEST_F(StatusLine, LongestNameAndCityStillPutTheTimeAtColumn69) {
  door_sys();
  std::strcpy(door_state.node_text, "999");
  std::strcpy(door_state.connect_text, "14400");
  door_state.local_mode = 0;
  door_state.error_corrected = 1;
  std::strcpy(door_state.user_name, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  std::strcpy(door_state.user_city, "abcdefghijklmnopqrstuvwx");
  open_run();
  EXPECT_EQ(screen_row(24),
            row_of({{1, "999"},
                    {5, "(14400E) ABCDEFGHIJKLMNOPQRSTUVWXY - abcdefghijklmnopqrstuvwx"},
                    {69, "10:05 09:30"}}));
  // An error-corrected line is marked only on a remote run.
  door_state.local_mode = 1;
  open_run();
  EXPECT_EQ(screen_row(24).substr(4, 8), "(14400) ");
}

TEST_F(StatusLine, RecordOneIsTheSysop) {
  door_sys();
  door_state.user_record_no = 1;
  door_state.user_city[0] = '\0';
  open_run();
  EXPECT_EQ(screen_row(24).substr(0, 16), "1 (Local) SYSOP ");
}

TEST_F(StatusLine, DrawingLeavesTheGameAsItWas) {
  door_sys();
  local_goto(7, 12);
  local_set_attr(14);
  open_run();
  EXPECT_EQ(local_cursor_row(), 7);
  EXPECT_EQ(local_cursor_col(), 12);
  EXPECT_EQ(local_get_attr(), 14);
  EXPECT_EQ(scroll_region.bottom, 22) << "rows 1-23 scroll again";
  EXPECT_EQ(status_drawing, 0);
}

TEST_F(StatusLine, AltHWalksHelpPortAndCallerPages) {
  door_sys();
  open_run();
  std::string caller24 = screen_row(24), caller25 = screen_row(25);
  press(SCAN_ALT_H);
  EXPECT_EQ(screen_row(24), row_of({{1, "1"}, {3, " Alt ->  N=Next X=DOS H=Com port status"}}));
  EXPECT_EQ(
      screen_row(25),
      row_of({{3, " F3=Print F4=Page F5=Shell F7=CallAlarm F8=Exit Door F9=Screen F10=Chat"}}));
  press(SCAN_ALT_H);
  EXPECT_EQ(screen_row(24),
            row_of({{1, "1"}, {3, " DTE Baud: "}, {20, " ErrCorr: No"}, {50, " CTS: 1 DCD: 0"}}));
  EXPECT_EQ(screen_row(25),
            row_of({{3, " Carrier : Local"}, {20, " Uart   : N/A"}, {50, " DSR: 0 DTR: 0"}}));
  press(SCAN_ALT_H);
  EXPECT_EQ(screen_row(24), caller24);
  EXPECT_EQ(screen_row(25), caller25);
  EXPECT_EQ(status_state.page, STATUS_CALLER);
}

TEST_F(StatusLine, PortPageShowsTheLineState) {
  door_sys();
  std::strcpy(door_state.connect_text, "14400");
  std::strcpy(door_state.dte_text, "38400");
  door_state.error_corrected = 1;
  open_run();
  struct Case {
    uint16_t burst, blocked, xoff, full;
    std::string uart, row24_tail, row25_tail;
  } cases[] = {
      {15, 0, 0, 0, "16550A FIFO enabled", "", ""},
      {1, 1, 1, 3, "8250/16450", "TQUEUE FULL", "FLOW"},
  };
  for (const Case& c : cases) {
    com_port.tx_burst = c.burst;
    com_port.tx_blocked = c.blocked;
    com_port.xoff_held = c.xoff;
    com_port.tx_full_count = c.full;
    com_port.dcd = com_port.dsr = com_port.dtr_on = 1;
    status_state.page = STATUS_PORT - 1;
    press(SCAN_ALT_H);
    EXPECT_EQ(screen_row(24), row_of({{1, "1"},
                                      {3, " DTE Baud: 38400"},
                                      {20, " ErrCorr: Yes"},
                                      {50, c.blocked ? " CTS: 0 DCD: 1" : " CTS: 1 DCD: 1"},
                                      {67, c.row24_tail}}));
    EXPECT_EQ(screen_row(25), row_of({{3, " Carrier : 14400"},
                                      {20, " Uart   : " + c.uart},
                                      {50, " DSR: 1 DTR: 1"},
                                      {67, c.row25_tail}}));
    if (c.full) {
      EXPECT_EQ(screen_attr(24, 67), 240);
    }
    if (c.xoff) {
      EXPECT_EQ(screen_attr(25, 70), 240);
    }
    EXPECT_EQ(screen_attr(25, 3), 112);
  }
}

TEST_F(StatusLine, AltNTwiceThenARedrawShowsNAgain) {
  pcboard();
  open_run();
  press(SCAN_ALT_N);
  EXPECT_EQ(screen_char(24, 74), 'N');
  EXPECT_EQ(screen_attr(24, 74), 240);
  EXPECT_EQ(door_state.pcboard_image[8], 'N');
  press(SCAN_ALT_N);
  EXPECT_EQ(screen_char(24, 74), ' ');
  EXPECT_EQ(door_state.pcboard_image[8], ' ');
  // The last sysop key is still Alt-N: the caller page's redraw shows its letter again.
  status_refresh();
  EXPECT_EQ(screen_char(24, 74), 'N');
  EXPECT_EQ(door_state.pcboard_image[8], 'N');
  // After another key the redraw shows the stored flag, whatever it is.
  press(SCAN_ALT_X);
  EXPECT_EQ(screen_char(24, 74), 'X');
  door_state.pcboard_image[8] = 'N';
  press(SCAN_F3);  // redraws the caller page
  EXPECT_EQ(screen_char(24, 74), 'N');
  EXPECT_EQ(screen_attr(24, 74), 240);
}

TEST_F(StatusLine, SysopFlagIsOnlyForPcboard) {
  for (DropKind kind : {DORINFO_DEF, GENERIC_SYS}) {
    door_sys();
    door_state.drop_kind = kind;
    open_run();
    std::string before = screen_row(24);
    press(SCAN_ALT_N);
    EXPECT_EQ(screen_row(24), before) << "taken, and nothing changes";
    EXPECT_EQ(door_get_key(), 0);
  }
}

TEST_F(StatusLine, NothingIsDrawnWithTheDisplayOff) {
  pcboard();
  open_run();
  press(SCAN_F9);  // display off: the screen is blanked
  ASSERT_EQ(door_state.display_on, 0);
  EXPECT_EQ(status_refresh_due, 1) << "the clear screen asks for a refresh";
  door_get_key();
  EXPECT_EQ(status_refresh_due, 0) << "served, without drawing";
  press(SCAN_ALT_H);
  press(SCAN_ALT_N);
  press(SCAN_F3);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen_row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(scroll_region.bottom, 24) << "the region stays wide while the display is off";
  EXPECT_EQ(door_state.pcboard_image[8], ' ');
}

TEST_F(StatusLine, DueRefreshBringsTheCallerPageBack) {
  door_sys();
  open_run();
  press(SCAN_ALT_H);
  status_refresh_due = 1;
  door_get_key();
  EXPECT_EQ(status_state.page, STATUS_CALLER);
  EXPECT_EQ(screen_row(24).substr(2, 7), "(Local)");
}

TEST_F(StatusLine, BlankPageIsAGreyBarAndKeepsThePage) {
  door_sys();
  open_run();
  status_state.page = STATUS_HELP;
  status_blank();
  EXPECT_EQ(status_state.page, STATUS_HELP);
  EXPECT_EQ(status_state.row24_text[0], '\0');
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(screen_char(24, col), ' ');
    EXPECT_EQ(screen_attr(25, col), 112) << col;
  }
}

}  // namespace
