#include <filesystem>
#include <functional>
#include <string>

#include "game/busy_lock.h"
#include "game/entry.h"
#include "game/game_io.h"
#include "game/screens.h"
#include "game_fixture.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/timer.h"
#include "pc/uart.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_queue.h"
#include "serial/com_setup.h"
#include "state/door_state.h"
#include "support/door_records.h"
#include "support/scripted_modem.h"
#include "support/virtual_pc.h"

namespace game_test {
namespace {

using testing_pc::kSecond;
using testing_pc::screen_attr;
using testing_pc::screen_char;

using ScreensTest = GameTest;

TEST_F(ScreensTest, CenterColumn) {
  // The blanks on the left are half the spare width rounded up.
  struct Case {
    int length, column;
  };
  for (const Case& c : {Case{18, 32}, Case{15, 34}, Case{2, 40}, Case{17, 33}, Case{0, 41},
                        Case{79, 2}, Case{80, 1}}) {
    EXPECT_EQ(center_column(c.length), c.column) << c.length;
  }
}

TEST_F(ScreensTest, LetterSpace) {
  const std::string name29(29, 'n'), name30(30, 'n');
  EXPECT_EQ(letter_space(""), "");
  EXPECT_EQ(letter_space("a"), "a");
  EXPECT_EQ(letter_space("Night Owl"), "N i g h t   O w l");
  EXPECT_EQ(letter_space(name29.c_str()).size(), 57u);
  EXPECT_EQ(letter_space(name30.c_str()), name30);
}

TEST_F(ScreensTest, PresentsWaitsFiveSecondsAndLeavesKeysQueued) {
  open_screen(true);
  testing_pc::type_char('k');
  show_presents("Night Owl");
  EXPECT_EQ(trimmed_row(10), std::string(32, ' ') + "N i g h t   O w l");
  EXPECT_EQ(screen_attr(10, 33), 12);
  EXPECT_EQ(trimmed_row(14), std::string(33, ' ') + "p r e s e n t s");
  EXPECT_EQ(screen_attr(14, 34), 14);
  EXPECT_GE(now_seconds(), 5.0);
  EXPECT_LT(now_seconds(), 5.1);
  EXPECT_TRUE(pc::keyboard_has_key());
}

TEST_F(ScreensTest, PresentsLongNameUnspaced) {
  open_screen(false);
  const std::string name(32, 'B');
  show_presents(name.c_str());
  EXPECT_EQ(trimmed_row(10), std::string(24, ' ') + name);
}

TEST_F(ScreensTest, Title) {
  open_screen(true);
  show_title("3.1");
  EXPECT_GE(now_seconds(), 10.0);
  // The burst centres of rows 5 and 19 stand in the same columns.
  for (int row : {5, 19}) {
    EXPECT_EQ(screen_char(row, 9), 0xEB) << row;
    EXPECT_EQ(screen_char(row, 72), 0xEB) << row;
    EXPECT_EQ(screen_attr(row, 72), 12) << row;
  }
  EXPECT_EQ(screen_text(19, 35, 12), "Version  3.1");
  EXPECT_EQ(trimmed_row(2), "    \\ \\   / /" + std::string(54, ' ') + "\\ \\   / /");
  EXPECT_EQ(trimmed_row(10), std::string(18, ' ') + std::string(44, '\xF0'));
  EXPECT_EQ(trimmed_row(14), trimmed_row(10));
  EXPECT_EQ(trimmed_row(9), "");
  EXPECT_EQ(trimmed_row(15), "");
  for (int row = 11; row <= 13; ++row) {
    std::string r = testing_pc::screen_row(row);
    EXPECT_EQ(r.substr(0, 18), std::string(18, ' ')) << row;
    EXPECT_EQ(r.find_last_not_of(' '), r.substr(0, 62).find_last_not_of(' ')) << row;
    EXPECT_EQ(screen_attr(row, 25), 12) << row;
  }
  EXPECT_EQ(screen_char(13, 59), 'o');  // the point of the '!'
  std::string free_text = screen_text(16, 23, 36);
  EXPECT_EQ(free_text, "A game of nerve, luck and deduction!");
  EXPECT_EQ(screen_attr(16, 23), 15);
  EXPECT_EQ(screen_attr(16, 5), 14);
  EXPECT_EQ(trimmed_row(22), "    / /   \\ \\" + std::string(54, ' ') + "/ /   \\ \\");
}

TEST_F(ScreensTest, InstructionsWaitForAKey) {
  // Plain first: without colour the box keeps the attribute that was there before it.
  for (bool colour : {false, true}) {
    open_screen(colour);
    type_at(now_seconds() + 3, "x");
    show_instructions();
    EXPECT_EQ(screen_text(3, 7, 68), "\xB3" + std::string(21, '\xB0') + " ZIDIVOZO! Instructions " +
                                         std::string(21, '\xB0') + "\xB3");
    EXPECT_EQ(trimmed_row(22),
              "      \xB3                   < PRESS ANY KEY TO CONTINUE >"
              "                  \xB3");
    EXPECT_EQ(trimmed_row(23).substr(6, 1), "\xD4");
    EXPECT_EQ(screen_attr(5, 10), colour ? 13 : 7);
    EXPECT_EQ(screen_attr(22, 30), colour ? 15 : 7);
    EXPECT_EQ(screen_attr(22, 60), colour ? 13 : 7);
  }
}

TEST_F(ScreensTest, FarewellEndsTheRunAfterSixSeconds) {
  open_screen(true);
  ASSERT_EQ(take_busy_lock(), BUSY_LOCK_TAKEN);
  std::string thanks, game, on, bbs;
  pc.wiring.at(5 * testing_pc::kSecond, [&] {
    thanks = trimmed_row(9);
    game = trimmed_row(11);
    on = trimmed_row(13);
    bbs = trimmed_row(15);
  });
  EXPECT_EQ(exit_code_of([] { show_farewell("Zidivozo", "Owl BBS"); }), 0);
  EXPECT_EQ(thanks, std::string(31, ' ') + "Thanks for playing");
  EXPECT_EQ(game, std::string(36, ' ') + "Zidivozo");
  EXPECT_EQ(on, std::string(39, ' ') + "on");
  EXPECT_EQ(bbs, std::string(34, ' ') + "O w l   B B S");
  EXPECT_GE(now_seconds(), 6.0);
  EXPECT_FALSE(file_exists("doorbusy.fil"));
  EXPECT_EQ(trimmed_row(9), "");  // cleared at the end
}

// The waits of the whole screens end as soon as the run must end (a signal from the BBS, a lost
// carrier), with exit code 1 and this run's lock gone; another node's lock stays.
TEST_F(ScreensTest, ScreenWaitsEndWhenTheRunMustEnd) {
  struct Case {
    const char* screen;
    std::function<void()> show;
    bool own_lock;
  };
  const Case cases[] = {
      {"presents", [] { show_presents("Owl BBS"); }, true},
      {"title", [] { show_title("3.1"); }, true},
      {"farewell", [] { show_farewell("Zidivozo", "Owl BBS"); }, true},
      {"busy", [] { show_busy_and_leave(); }, false},
  };
  for (const Case& c : cases) {
    for (bool by_break : {false, true}) {
      open_screen(true);
      door_state.must_end = 0;
      std::filesystem::remove("doorbusy.fil");
      busy_lock_owned = 0;
      if (c.own_lock)
        ASSERT_EQ(take_busy_lock(), BUSY_LOCK_TAKEN);
      else
        write_file("doorbusy.fil", "");
      // The door's routines installed as in a run: a break reaches its break routine.
      com_open(0);
      const int64_t start = pc.wiring.now();
      pc.wiring.after(testing_pc::kSecond, [by_break] {
        if (by_break)
          pc::keyboard_ctrl_break();
        else
          door_state.must_end = 1;
      });
      EXPECT_EQ(exit_code_of(c.show), 1) << c.screen << by_break;
      EXPECT_LT(pc.wiring.now() - start, testing_pc::kSecond + testing_pc::kSecond / 10)
          << c.screen << by_break;
      EXPECT_EQ(file_exists("doorbusy.fil"), !c.own_lock) << c.screen << by_break;
      com_close();
    }
  }
}

TEST_F(ScreensTest, FarewellCentresOddAndEvenNames) {
  struct Case {
    const char* name;
    int column;
  };
  for (const Case& c : {Case{"Odd", 40}, Case{"Even", 39}, Case{"Seven77", 38}}) {
    open_screen(false);
    std::string row;
    pc.wiring.at(pc.wiring.now() + testing_pc::kSecond, [&] { row = testing_pc::screen_row(11); });
    exit_code_of([&] { show_farewell(c.name, "BBS"); });
    EXPECT_EQ(row.find(c.name), static_cast<size_t>(c.column - 1)) << c.name;
  }
}

TEST_F(ScreensTest, BusyScreenForFiveSecondsThenExitZero) {
  open_screen(true);
  write_file("doorbusy.fil", "");
  std::string row12, row13;
  pc.wiring.at(4 * testing_pc::kSecond, [&] {
    row12 = trimmed_row(12);
    row13 = trimmed_row(13);
  });
  EXPECT_EQ(exit_code_of(show_busy_and_leave), 0);
  EXPECT_EQ(row12, std::string(15, ' ') + "This door is currently in use by another player!");
  EXPECT_EQ(row13, std::string(27, ' ') + "Please try again later!");
  EXPECT_GE(now_seconds(), 5.0);
  EXPECT_EQ(trimmed_row(12), "");
  EXPECT_TRUE(file_exists("doorbusy.fil"));
}

// The opening screens with a caller on COM2, on a PC that sleeps as long as it may, as the host's
// does.
class OpeningPauses : public ScreensTest {
 protected:
  void open_line(bool sleeps) {
    pc::uart_install(0x2F8, 3, pc::UartChip::i16550a, &modem);
    modem.counts_changes = true;
    open_screen(true);
    door_state.local_mode = 0;
    door_state.com_number = 2;
    com_open(2);
    ASSERT_EQ(com_port.port_open, 1);
    pc.wiring.wakes_at_every_tick = !sleeps;
    start_us = pc.wiring.now();
    pc.wiring.sleeps = 0;
  }
  double seconds() const { return static_cast<double>(pc.wiring.now() - start_us) / kSecond; }

  testing_pc::ScriptedModem modem;
  int64_t start_us = 0;
};

// The presents' and the title's pauses sleep through their ticks: the PC wakes about once a
// second at most, also for a caller's byte and a sysop's key typed meanwhile, which wait for the
// next key read. The ticks slept through are each delivered on waking.
TEST_F(OpeningPauses, WakeThePcAtMostOnceASecondAndDeliverEveryTick) {
  open_line(true);
  pc.wiring.after(2 * kSecond, [&] { modem.caller_sends("x"); });
  pc.wiring.after(8 * kSecond, [] { testing_pc::type_char('k'); });
  const uint32_t bios_ticks = pc::bios_tick_count();
  show_presents("Owl BBS");
  show_title("3.1");
  EXPECT_GE(seconds(), 15.0);
  EXPECT_LT(seconds(), 15.1);
  EXPECT_LE(pc.wiring.sleeps, 15);
  EXPECT_NEAR(pc::bios_tick_count() - bios_ticks, seconds() * 1193182 / 65536, 1.0);
  EXPECT_EQ(rx_queue.count, 1) << "the caller's byte waits for the game";
  EXPECT_TRUE(pc::keyboard_has_key()) << "the sysop's key waits for the game";
  EXPECT_NE(modem.sent().find("Version  3.1"), std::string::npos);
  com_close();
}

// A run that must end during the title's pause (its line dropped, a signal's break) ends it on
// the same tick on a sleeping PC as on one that wakes at every tick.
TEST_F(OpeningPauses, EndTheRunOnTheSameTickOnASleepingPc) {
  for (bool by_break : {false, true}) {
    double ended[2] = {0, 0};
    for (bool sleeps : {false, true}) {
      testing_pc::reset_door_records();
      game_reset();
      pc::power_on(pc.wiring);
      modem = testing_pc::ScriptedModem{};
      open_line(sleeps);
      pc.wiring.after(kSecond, [&, by_break] {
        if (by_break)
          pc::keyboard_ctrl_break();
        else
          modem.lines.dcd = false;
        modem.changed();
      });
      EXPECT_EQ(exit_code_of([] { show_title("3.1"); }), 1) << by_break << sleeps;
      ended[sleeps ? 1 : 0] = seconds();
      EXPECT_EQ(door_state.exit_reason, by_break ? EXIT_NORMAL : EXIT_CARRIER_LOST)
          << by_break << sleeps;
      door_state.must_end = 1;
      com_close();
    }
    EXPECT_LT(ended[1], by_break ? 1.1 : 6.0) << by_break;
    EXPECT_EQ(ended[1], ended[0]) << by_break;
  }
}

}  // namespace
}  // namespace game_test
