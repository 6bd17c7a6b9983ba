// The sysop-key table and what its keys do: the end of the run, the PCBoard toggles with their
// copies for the BBS, the display switch, the chat and the DOS shell; the keys it refuses reach
// the game.
#include "term/sysop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/timer.h"
#include "pc/wait.h"
#include "serial/com_port.h"
#include "serial/com_queue.h"
#include "serial/tick.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "term/keys.h"
#include "term/local_cursor.h"
#include "term/output.h"
#include "term/scroll_region.h"
#include "term/status.h"
#include "term/upcalls.h"

namespace {

using testing_pc::kSecond;
using testing_pc::screen_row;

class SysopKeys : public testing_pc::LocalRun {
 protected:
  void SetUp() override {
    LocalRun::SetUp();
    term_upcalls.door_name = "ZIDIVOZO";
    std::strcpy(door_state.date_text, "12/22/26");
    std::strcpy(door_state.connect_text, "Local");
    pcboard();
  }
  void pcboard() {
    door_state.drop_kind = PCBOARD_SYS;
    std::strcpy(door_state.node_text, "5");
    door_state.pcboard_image.assign(129, ' ');
    std::memcpy(door_state.pcboard_image.data(), "-1 0 0 0 ", 9);
  }
  // The key as the sysop types it, and what the key poll hands the game.
  static uint16_t press(uint8_t scan) {
    testing_pc::type_scan(scan);
    return door_get_key();
  }
  std::string image_switches() const {
    return std::string(door_state.pcboard_image.begin(), door_state.pcboard_image.begin() + 8);
  }
  // Every row of the local screen, one line each.
  static std::string screen() {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += screen_row(row) + "\n";
    return text;
  }
  static bool on_screen(const std::string& text) {
    return screen().find(text) != std::string::npos;
  }
  // Bytes from the caller, as the UART routine leaves them in the receive ring.
  static void caller_sends(const std::string& bytes) {
    com_port.mode = PortMode::uart;
    for (char b : bytes) {
      rx_queue.cells[rx_queue.write_index] = static_cast<uint8_t>(b);
      rx_queue.write_index = (rx_queue.write_index + 1) & kRxMask;
      ++rx_queue.count;
    }
  }
};

TEST_F(SysopKeys, F8EndsTheRunForTheSysop) {
  EXPECT_EQ(press(SCAN_F8), 0) << "taken";
  EXPECT_EQ(door_state.must_end, 1);
  EXPECT_EQ(door_state.exit_reason, EXIT_SYSOP);
}

TEST_F(SysopKeys, TogglesFlipTheirFlagAndTheCopyForTheBbs) {
  status_refresh();
  EXPECT_EQ(press(SCAN_F3), 0);
  EXPECT_EQ(press(SCAN_F4), 0);
  EXPECT_EQ(press(SCAN_F7), 0);
  EXPECT_EQ(door_state.printer_on, 1);
  EXPECT_EQ(door_state.page_bell_on, 1);
  EXPECT_EQ(door_state.caller_alarm_on, 1);
  EXPECT_EQ(image_switches(), "-1-1-1-1");
  EXPECT_EQ(screen_row(25).substr(18, 9), "(A)(B)(P)") << "each toggle redraws the caller page";
  EXPECT_EQ(press(SCAN_F3), 0);
  EXPECT_EQ(door_state.printer_on, 0);
  EXPECT_EQ(image_switches(), "-1 0-1-1");
  EXPECT_EQ(screen_row(25).substr(18, 9), "(A)(B)   ");
}

TEST_F(SysopKeys, TogglesOfATextDropFileChangeOnlyTheFlag) {
  door_state.drop_kind = DORINFO_DEF;
  door_state.pcboard_image.clear();
  EXPECT_EQ(press(SCAN_F4), 0);
  EXPECT_EQ(door_state.page_bell_on, 1);
  EXPECT_TRUE(door_state.pcboard_image.empty());
}

TEST_F(SysopKeys, RefusedKeysReachTheGameAsScanCodeTimes256) {
  struct Case {
    const char* why;
    DropKind kind;
    uint16_t keys_off;
    std::vector<uint8_t> refused;
  } cases[] = {
      {"DOOR.SYS", DOOR_SYS, 0, {SCAN_ALT_X, SCAN_ALT_N, SCAN_F3, SCAN_F7, SCAN_F4}},
      {"DOOR32.SYS", DOOR32_SYS, 0, {SCAN_ALT_X, SCAN_ALT_N, SCAN_F3, SCAN_F7, SCAN_F4}},
      {"CALLINFO.BBS", CALLINFO_BBS, 0, {SCAN_ALT_X, SCAN_ALT_N, SCAN_F3, SCAN_F7, SCAN_F4}},
      {"keys off",
       PCBOARD_SYS,
       1,
       {SCAN_F5, SCAN_F8, SCAN_F9, SCAN_F10, SCAN_ALT_X, SCAN_ALT_N, SCAN_F3, SCAN_F7, SCAN_F4}},
      {"not a sysop key", PCBOARD_SYS, 0, {0x3B, 0x3C, 0x40, 0x48, 0x2C}},  // F1, F2, F6, Up, Alt-Z
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    door_state.drop_kind = c.kind;
    door_state.sysop_keys_off = c.keys_off;
    status_refresh();
    std::string shown = screen();
    DoorState before = door_state;
    for (uint8_t scan : c.refused) EXPECT_EQ(press(scan), scan * 256) << int(scan);
    EXPECT_EQ(screen(), shown);
    EXPECT_EQ(door_state.must_end, 0);
    EXPECT_EQ(door_state.display_on, before.display_on);
    EXPECT_EQ(door_state.printer_on, before.printer_on);
    EXPECT_EQ(door_state.page_bell_on, before.page_bell_on);
    EXPECT_EQ(door_state.caller_alarm_on, before.caller_alarm_on);
    EXPECT_EQ(door_state.pcboard_image, before.pcboard_image);
  }
  // Alt-H is honoured whatever else is switched off.
  EXPECT_EQ(press(SCAN_ALT_H), 0);
  EXPECT_EQ(status_state.page, STATUS_HELP);
}

TEST_F(SysopKeys, F9TwiceBlanksThenShowsScreenDisplayOnWithAFreshStatusLine) {
  door_puts("Some game text");
  status_refresh();
  EXPECT_EQ(press(SCAN_F9), 0);
  EXPECT_EQ(door_state.display_on, 0);
  EXPECT_EQ(image_switches().substr(0, 2), " 0");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen_row(row), std::string(80, ' ')) << row;
  door_puts("unseen");
  EXPECT_FALSE(on_screen("unseen")) << "nothing is written locally";

  EXPECT_EQ(press(SCAN_F9), 0);
  EXPECT_EQ(door_state.display_on, 1);
  EXPECT_EQ(image_switches().substr(0, 2), "-1");
  EXPECT_EQ(screen_row(1).substr(0, 20), "<Screen Display On> ");
  EXPECT_EQ(screen_row(24).substr(0, 10), "5 (Local) ");
  EXPECT_EQ(screen_row(25).substr(45, 10), "ALT-H=Help");
  EXPECT_EQ(scroll_region.bottom, 22);
  door_puts("seen");
  EXPECT_TRUE(on_screen("<Screen Display On>seen")) << "new output shows from there on";
}

TEST_F(SysopKeys, F7SilencesTheSpeakerAndLetsItSoundAgain) {
  door_state.local_beep_off = 0;
  press(SCAN_F7);
  EXPECT_EQ(door_state.caller_alarm_on, 1);
  EXPECT_EQ(door_state.local_beep_off, 1);
  alarm_beep();
  EXPECT_FALSE(pc::speaker_sounding());
  EXPECT_EQ(machine.wiring.beeps, 0);
  press(SCAN_F7);
  EXPECT_EQ(door_state.local_beep_off, 0);
  alarm_beep();
  EXPECT_TRUE(pc::speaker_sounding());
  EXPECT_EQ(machine.wiring.beeps, 1) << "the sysop's terminal bell";
}

TEST_F(SysopKeys, ChatEchoesBothSidesUntilTheSysopsEscape) {
  door_puts("The board");
  std::string during;
  // The caller types first; its escape is echoed like any other byte. Then the sysop.
  machine.wiring.at(1 * kSecond, [] { caller_sends("hi\x1b\r"); });
  machine.wiring.at(2 * kSecond, [] { testing_pc::type_text("yo\rok"); });
  machine.wiring.at(3 * kSecond, [&] {
    during = screen();
    testing_pc::type_char(27);
  });
  EXPECT_EQ(press(SCAN_F10), 0);
  std::vector<std::string> rows;
  for (size_t at = 0, next; (next = during.find('\n', at)) != std::string::npos; at = next + 1)
    rows.push_back(during.substr(at, next - at));
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0].substr(0, 49), "Press (ESC) to end chat mode. Sysop chat active. ");
  EXPECT_EQ(rows[1].substr(0, 3), "hi\x1b");
  EXPECT_EQ(rows[2].substr(0, 2), "yo");
  EXPECT_EQ(rows[3].substr(0, 3), "ok ");
  EXPECT_EQ(during.find("The board"), std::string::npos) << "cleared when the chat starts";
  // Cleared again at the end, with the closing line.
  EXPECT_EQ(screen_row(1), std::string(80, ' '));
  EXPECT_EQ(screen_row(2).substr(0, 20), "Sysop chat ended.   ");
  EXPECT_EQ(door_get_key(), 0) << "the sysop's escape went to the chat";
}

TEST_F(SysopKeys, F8EndsAChat) {
  machine.wiring.at(1 * kSecond, [] { testing_pc::type_scan(SCAN_F8); });
  press(SCAN_F10);
  EXPECT_EQ(door_state.must_end, 1);
  EXPECT_EQ(door_state.exit_reason, EXIT_SYSOP);
}

TEST_F(SysopKeys, ShellRunsComspecWithTheTickRoutineSuspended) {
  door_set_keyboard_timeout(2, 6);
  pc::dos_setenv("COMSPEC", "/bin/the-shell");
  local_goto(12, 1);
  uint16_t busy_meanwhile = 0;
  uint8_t region_meanwhile = 0;
  machine.wiring.program = [&](const std::string&) {
    busy_meanwhile = tick_state.busy;
    region_meanwhile = scroll_region.bottom;
    // Ten minutes of timer ticks while the program runs: none of them counts.
    pc::delay_ms(10 * 60 * 1000);
    return 0;
  };
  EXPECT_EQ(press(SCAN_F5), 0);
  EXPECT_EQ(machine.wiring.last_program, "/bin/the-shell");
  EXPECT_EQ(busy_meanwhile, 1);
  EXPECT_EQ(region_meanwhile, 24) << "the program may use all 25 rows";
  EXPECT_EQ(tick_state.busy, 0);
  EXPECT_EQ(tick_state.idle_minutes, 0);
  EXPECT_EQ(door_state.must_end, 0) << "no keyboard timeout while the sysop was away";
  EXPECT_TRUE(on_screen("Sysop has exited to DOS, please standby ..."));
  EXPECT_TRUE(on_screen("Sysop has returned. Thanks for waiting. "));
  EXPECT_EQ(screen_row(24).substr(0, 10), "5 (Local) ") << "the caller page drawn again";
  EXPECT_EQ(scroll_region.bottom, 22);

  // The keyboard timeout works again afterwards.
  uint64_t until = pc::timer_ticks() + 19 * 59 * 6;
  while (pc::timer_ticks() < until && !door_state.must_end) pc::idle();
  EXPECT_EQ(door_state.must_end, 1);
  EXPECT_EQ(door_state.exit_reason, EXIT_KEYBOARD_TIMEOUT);
}

TEST_F(SysopKeys, ShellWithoutComspecRunsNothing) {
  pc::dos_unsetenv("COMSPEC");
  bool ran = false;
  machine.wiring.program = [&](const std::string&) {
    ran = true;
    return 0;
  };
  EXPECT_EQ(press(SCAN_F5), 0);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(on_screen("Sysop has returned. Thanks for waiting. "));
}

}  // namespace
