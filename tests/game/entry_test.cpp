#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/entry.h"
#include "game/exit_cause.h"
#include "game/run_events.h"
#include "game_fixture.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "serial/upcalls.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "support/scratch_folder.h"
#include "support/virtual_pc.h"

namespace game_test {
namespace {

using testing_pc::kSecond;

// What the game told the program that started it (run_events).
struct Told {
  int door_opened = 0;
  std::vector<std::string> failures;
} told;

// A local caller: DOOR.SYS on COM0, colour, 60 minutes left; and the game's configuration.
class EntryTest : public GameTest {
 protected:
  void SetUp() override {
    told = Told{};
    run_events.opened = [] { ++told.door_opened; };
    run_events.failure = [](const char* text) { told.failures.push_back(text); };
  }
  void TearDown() override { run_events = RunEvents{}; }
  void write_installation(const std::string& drop_path = "DOOR.SYS") {
    write_file("game.cfg", "ZIDIVOZO!\r\n" + drop_path + "\r\nThe Owl BBS\r\nJane Sysop\r\n");
    const char* lines[] = {"COM0:",    "38400",  "8",   "1",          "38400",     "Y",
                           "N",        "N",      "N",   "Ada Player", "Paris, FR", "555-1234",
                           "555-5678", "SECRET", "100", "12",         "01/01/26",  "3600",
                           "60",       "GR",     "23",  "Y",          "",          "",
                           "",         "42"};
    std::string door_sys;
    for (const char* l : lines) door_sys += std::string(l) + "\r\n";
    for (int i = 27; i <= 52; ++i) door_sys += "0\r\n";
    write_file("DOOR.SYS", door_sys);
  }
  // Every row of the local screen that holds text.
  static int rows_holding(const std::string& text) {
    int n = 0;
    for (int row = 1; row <= 25; ++row)
      n += testing_pc::screen_row(row).find(text) != std::string::npos;
    return n;
  }
  static bool on_screen(const std::string& text) { return rows_holding(text) > 0; }
};

TEST_F(EntryTest, NoArgument) {
  write_file("doorbusy.fil", "");
  EXPECT_EQ(run_program({}), 1);
  EXPECT_EQ(trimmed_row(1), "Command line argument required.  Refer to door documentation!");
  EXPECT_EQ(exit_cause_text(),
            "no game configuration file given (zidivozo --help shows the usage)");
  EXPECT_TRUE(file_exists("doorbusy.fil"));
  EXPECT_EQ(door_state.close_color, 10);
  EXPECT_EQ(door_state.offhook_at_close, 1);
  EXPECT_EQ(door_state.local_beep_off, 1);
  EXPECT_EQ(door_state.sysop_keys_off, 0);
}

TEST_F(EntryTest, MissingConfiguration) {
  EXPECT_EQ(run_program({"none.cfg"}), 1);
  EXPECT_GE(now_seconds(), 4.0);
  EXPECT_EQ(exit_cause_text(),
            "cannot open the game configuration file none.cfg: No such file or directory");
  EXPECT_FALSE(file_exists("doorbusy.fil"));
}

// The drop file that neither the game's own check nor door_open can open: the error file holds
// door_open's report, and the sysop reads the file as the configuration names it (door_open
// upper-cases its copy) with the system's reason, told once.
TEST_F(EntryTest, MissingDropFileReportsTheDoorsFailureLast) {
  write_installation("node9\\door.sys");
  EXPECT_EQ(run_program({"game.cfg"}), 1);
  EXPECT_EQ(read_file("error.fil"),
            "Unable to open BBS system file\r\n"
            "(PCBOARD.SYS, DOOR.SYS, DORINFOx.DEF, or CALLINFO.BBS)\r\n");
  const std::string line = "cannot open the drop file node9\\door.sys: No such file or directory";
  EXPECT_EQ(exit_cause_text(), line);
  EXPECT_EQ(told.failures, std::vector<std::string>{line});
  EXPECT_EQ(told.door_opened, 0);
  EXPECT_FALSE(file_exists("doorbusy.fil"));
}

TEST_F(EntryTest, UnknownDropFileKind) {
  write_installation("USERS.DAT");
  write_file("USERS.DAT", "x\r\n");
  EXPECT_EQ(run_program({"game.cfg"}), 1);
  EXPECT_EQ(read_file("error.fil"), "Unrecognized BBS file type\r\n");
  EXPECT_EQ(exit_cause_text(),
            "cannot read the drop file USERS.DAT: its name is of no kind the door knows "
            "(Unrecognized BBS file type)");
}

// What door_open refuses names the PORT setting as the command line gives it.
TEST_F(EntryTest, RefusedPortSettingIsNamed) {
  struct Case {
    const char* setting;
    const char* line;
  } cases[] = {
      {"port:zz", "cannot use the PORT setting port:zz: PORT command syntax error"},
      {"PORT:F:1",
       "cannot use the PORT setting PORT:F:1: Fossil driver specified but no Fossil driver "
       "installed or Digiboard driver not installed"},
  };
  for (const Case& c : cases) {
    write_installation();
    // A caller on COM1, so that the PORT setting is read.
    write_file("DOOR.SYS", "COM1" + read_file("DOOR.SYS").substr(4));
    game_reset();
    testing_pc::reset_door_records();
    EXPECT_EQ(run_program({"game.cfg", c.setting}), 1) << c.setting;
    EXPECT_EQ(exit_cause_text(), c.line);
  }
}

// Every way the door layer ends a run, seen while the game waits for the start key.
TEST_F(EntryTest, EndOfTheRunByTheDoorLayerIsNamed) {
  struct Case {
    uint8_t reason;
    const char* text;
  } cases[] = {
      {EXIT_CARRIER_LOST, "the caller's carrier was lost"},
      {EXIT_KEYBOARD_TIMEOUT, "keyboard timeout: the caller pressed no key for too long"},
      {EXIT_SYSOP, "the sysop ended the run with the exit key (F8)"},
      {EXIT_TIME_EXPIRED, "the caller's time limit ran out"},
      {EXIT_NORMAL, "ended by Ctrl-Break"},  // must_end alone
  };
  write_installation();
  for (const Case& c : cases) {
    testing_pc::reset_door_records();
    game_reset();
    pc.wiring.at(pc.wiring.now() + 20 * kSecond, [&c] {
      door_state.exit_reason = c.reason;
      door_state.must_end = 1;
    });
    EXPECT_EQ(run_program({"game.cfg"}), 1) << c.text;
    EXPECT_EQ(exit_cause_text(), c.text);
    EXPECT_EQ(exit_cause_is_break(), c.reason == EXIT_NORMAL) << c.text;
  }
}

TEST_F(EntryTest, AnotherPlayerHoldsTheDoor) {
  write_installation();
  write_file("doorbusy.fil", "");
  std::string busy;
  pc.wiring.at(2 * kSecond, [&] {
    busy = on_screen("This door is currently in use by another player!") ? "busy" : "";
  });
  EXPECT_EQ(run_program({"game.cfg"}), 0);
  EXPECT_EQ(busy, "busy");
  EXPECT_TRUE(file_exists("doorbusy.fil"));
  EXPECT_FALSE(file_exists("SCORES.ANS")) << "the bulletins are the playing run's";
  EXPECT_EQ(rows_holding("Returning to system, Please wait..."), 1);
}

// A FIFO in the place of the configuration or the drop file fails as a file that cannot be
// opened, at once: the door does not wait in the open for somebody to write into it.
TEST_F(EntryTest, FifoForAFileFailsAtOnce) {
  struct Case {
    const char* fifo;
    const char* error_file;  // what error.fil holds after the run
  };
  const Case cases[] = {
      {"game.cfg", ""},
      {"DOOR.SYS",
       "Unable to open BBS system file\r\n(PCBOARD.SYS, DOOR.SYS, DORINFOx.DEF, or "
       "CALLINFO.BBS)\r\n"},
  };
  for (const Case& c : cases) {
    write_installation();
    std::filesystem::remove("error.fil");
    std::filesystem::remove(c.fifo);
    ASSERT_EQ(mkfifo(c.fifo, 0666), 0);
    testing_pc::FifoWatch watch(c.fifo);
    EXPECT_EQ(run_program({"game.cfg"}), 1) << c.fifo;
    EXPECT_FALSE(watch.fired()) << c.fifo;
    EXPECT_EQ(read_file("error.fil"), c.error_file) << c.fifo;
    EXPECT_FALSE(file_exists("doorbusy.fil")) << c.fifo;
    std::filesystem::remove(c.fifo);
  }
}

// A folder in the place of the busy lock is no other player: the lock cannot be made (17). The
// sysop reads which file, in which folder, and why; the run was open, and said so first.
TEST_F(EntryTest, BusyLockThatIsNotAFileIsAnError) {
  write_installation();
  std::filesystem::create_directory("doorbusy.fil");
  EXPECT_EQ(run_program({"game.cfg"}), 1);
  EXPECT_EQ(read_file("error.fil"), "Undefined File Error\r\n");
  EXPECT_FALSE(on_screen("This door is currently in use by another player!"));
  EXPECT_TRUE(std::filesystem::is_directory("doorbusy.fil"));
  const std::string line = "cannot create doorbusy.fil in " +
                           std::filesystem::current_path().string() +
                           ": a folder of that name is in the way";
  EXPECT_EQ(exit_cause_text(), line);
  EXPECT_EQ(told.failures, std::vector<std::string>{line});
  EXPECT_EQ(told.door_opened, 1);
}

// A break at the presents screen (a BBS's SIGTERM) ends the run at once, not when the screen's
// wait is over; held down (a second signal), it ends it the same way: the lock is gone and
// PCBOARD.SYS is written back.
TEST_F(EntryTest, BreakAtThePresentsScreenEndsTheRunAtOnce) {
  for (bool held : {false, true}) {
    write_file("game.cfg", "ZIDIVOZO!\r\nPCBOARD.SYS\r\nThe Owl BBS\r\nJane Sysop\r\n");
    testing_pc::copy_example("PCBOARD.SYS", "PCBOARD.SYS");
    const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time("PCBOARD.SYS", long_ago);
    const int64_t start = pc.wiring.now();
    bool locked = false;
    pc.wiring.after(testing_pc::kSecond, [&] {
      locked = file_exists("doorbusy.fil") && on_screen("p r e s e n t s");
      if (held)
        pc::keyboard_hold_ctrl_break();
      else
        pc::keyboard_ctrl_break();
    });
    EXPECT_EQ(run_program({"game.cfg"}), 1) << held;
    EXPECT_TRUE(locked) << held;
    EXPECT_LT(pc.wiring.now() - start, testing_pc::kSecond + testing_pc::kSecond / 10) << held;
    EXPECT_FALSE(file_exists("doorbusy.fil")) << held;
    EXPECT_GT(std::filesystem::last_write_time("PCBOARD.SYS"), long_ago) << held;
    game_reset();
    testing_pc::reset_door_records();
    pc::keyboard_reset();
  }
}

// The alarm of the keyboard timeout, spied on as the tick routine calls it.
std::vector<double> alarm_times;
void (*real_alarm)() = nullptr;
void spy_alarm() {
  alarm_times.push_back(static_cast<double>(pc::now_us()) / kSecond);
  real_alarm();
}

TEST_F(EntryTest, KeyboardTimeoutEndsTheRunWhileTheGameWaitsForARow) {
  write_installation();
  type_at(16, " ");  // the start key; then nothing more
  bool locked = false;
  alarm_times.clear();
  pc.wiring.at(20 * kSecond, [&] {
    locked = file_exists("doorbusy.fil");
    real_alarm = serial_upcalls.alarm_beep;
    serial_upcalls.alarm_beep = spy_alarm;
  });
  EXPECT_EQ(run_program({"game.cfg"}), 1);
  EXPECT_TRUE(locked);
  EXPECT_FALSE(file_exists("doorbusy.fil"));
  // Six tick-minutes (6 x 59 x 19 timer ticks) of silence after the start key.
  const double tick_minute = 59 * 19 / 18.2065;
  EXPECT_NEAR(now_seconds(), 16 + 6 * tick_minute, 1.0);
  // Warnings at the end of idle minutes 2 to 5, and the last alarm with the disconnection.
  ASSERT_EQ(alarm_times.size(), 5u);
  for (int minute = 2; minute <= 6; ++minute)
    EXPECT_NEAR(alarm_times[minute - 2], 16 + minute * tick_minute, 1.0) << minute;
  EXPECT_EQ(door_state.exit_reason, EXIT_KEYBOARD_TIMEOUT);
  EXPECT_EQ(exit_cause_text(), "keyboard timeout: the caller pressed no key for too long");
  EXPECT_EQ(rows_holding("Automatic disconnect, Keyboard Timeout!"), 1);
}

// From the command line to the farewell: every bomb marked, set off after 2:05, no second game.
TEST_F(EntryTest, WholeGame) {
  write_installation();
  std::string presents, title, board_row, start_prompt, result, time_line, table_name, table_time,
      farewell, start_bulletin;
  pc.wiring.at(3 * kSecond, [&] {
    presents = on_screen("T h e   O w l   B B S") ? "T h e   O w l   B B S" : "";
  });
  pc.wiring.at(12 * kSecond, [&] { title = on_screen("Version  3.1") ? "title" : ""; });
  pc.wiring.at(16 * kSecond, [&] {
    board_row = on_screen("ROW:        A \xBA") ? "board" : "";
    start_prompt = on_screen("PRESS ANY KEY TO START THE") ? "start" : "";
    start_bulletin = read_file("SCORES.ASC");
    testing_pc::type_char(' ');
    // Mark every bomb of the board just drawn, one a second.
    int i = 0;
    for (int r = 0; r < kBoardSize; ++r)
      for (int c = 0; c < kBoardSize; ++c)
        if (board.squares[r][c] == BOMB) type_at(17 + i++, {char('A' + r), char('1' + c), 'X'});
  });
  type_at(141, "Y");
  pc.wiring.at(142 * kSecond, [&] {
    result = on_screen("CONGRATULATIONS!  YOU DESTROYED ALL 8 BOMBS") ? "won" : "";
    time_line = on_screen("IN 2 MINUTE(S) AND 5 SECOND(S)!") ? "2:05" : "";
  });
  type_at(143, "n");
  pc.wiring.at(144 * kSecond, [&] {
    table_name = on_screen("Ada Player") ? "Ada Player" : "";
    table_time = on_screen("2:05") ? "2:05" : "";
  });
  type_at(145, " ");
  pc.wiring.at(148 * kSecond, [&] { farewell = on_screen("Thanks for playing") ? "bye" : ""; });

  EXPECT_EQ(run_program({"game.cfg"}), 0);
  EXPECT_EQ(presents, "T h e   O w l   B B S");
  EXPECT_EQ(title, "title");
  EXPECT_EQ(board_row, "board");
  EXPECT_EQ(start_prompt, "start");
  EXPECT_EQ(result, "won");
  EXPECT_EQ(time_line, "2:05");
  EXPECT_EQ(table_name, "Ada Player");
  EXPECT_EQ(table_time, "2:05");
  EXPECT_EQ(farewell, "bye");
  EXPECT_GE(now_seconds(), 151.0);
  EXPECT_FALSE(file_exists("doorbusy.fil"));
  EXPECT_FALSE(on_screen("Thanks for playing"));
  EXPECT_EQ(rows_holding("Returning to system, Please wait..."), 1);
  std::string scores = read_file("roravoro.scr");
  ASSERT_EQ(scores.size(), 344u);
  EXPECT_EQ(scores.substr(7 * 43, 11), std::string("Ada Player\0", 11));
  EXPECT_EQ(scores.substr(7 * 43 + 37, 6), std::string("\x02\x00\x05\x00\x08\x00", 6));
  EXPECT_EQ(scores.substr(0, 5), std::string("NONE\0", 5));
  // The bulletins: made at the start, before anyone played, and brought up to date by the win.
  EXPECT_NE(start_bulletin.find(" |      NONE" + std::string(38, '.') + "8" + std::string(14, '.') +
                                ":            |\r\n"),
            std::string::npos)
      << start_bulletin;
  EXPECT_NE(read_file("SCORES.ASC")
                .find(" |      Ada Player" + std::string(32, '.') + "8" + std::string(13, '.') +
                      "2:05          |\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace game_test
