// A door waiting for a silent caller on a PC that sleeps as long as it may, as the host's does:
// it wakes only a few times a minute, and every timing of the run stays where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "door/door_open.h"
#include "door_fixture.h"
#include "pc/timer.h"
#include "pc/uart.h"
#include "serial/tick.h"
#include "state/door_state.h"
#include "support/scripted_modem.h"
#include "term/keys.h"
#include "term/sysop.h"

namespace door_test {
namespace {

using testing_pc::kSecond;

constexpr double kTickSeconds = 65536.0 / 1193182.0;

// A run from the fixture's DOOR.SYS (a caller on COM2, or a local run) with this many minutes
// left, the door's settings as the game makes them, the speaker sounding for the warnings.
class QuietDoor : public DoorTest {
 protected:
  void open_run(const char* minutes_left, bool local = false) {
    pc::uart_install(0x2F8, 3, pc::UartChip::i16550a, &modem);
    std::vector<std::string> lines = door_sys_lines();
    if (local) lines[0] = "COM0:";
    lines[18] = minutes_left;
    write_file("DOOR.SYS", crlf(lines));
    std::strcpy(path_, "DOOR.SYS");
    ASSERT_EQ(door_open(path_, nullptr), DOOR_OPEN_OK);
    door_set_keyboard_timeout(2, 6);
    door_state.local_beep_off = 0;
    wiring().wakes_at_every_tick = false;
    wiring().sleeps = 0;
    start_us_ = wiring().now();
  }
  // The key poll of the game's waits, until the run must end: when each key came, when the
  // speaker started sounding and the longest it sounded in one stretch.
  void wait_for_the_end() {
    int64_t sounding_since = -1;
    while (!door_state.must_end && seconds() < 1000) {
      if (door_get_key()) keys_at_.push_back(seconds());
      const int64_t now = wiring().now();
      if (pc::speaker_sounding() && sounding_since < 0) {
        sounding_since = now;
        sounds_at_.push_back(seconds());
      }
      if (!pc::speaker_sounding() && sounding_since >= 0) {
        longest_sound_us_ = std::max(longest_sound_us_, now - sounding_since);
        sounding_since = -1;
      }
    }
    if (sounding_since >= 0)
      longest_sound_us_ = std::max(longest_sound_us_, wiring().now() - sounding_since);
  }
  double seconds() { return static_cast<double>(wiring().now() - start_us_) / kSecond; }

  testing_pc::ScriptedModem modem;
  char path_[16] = "";
  int64_t start_us_ = 0;
  int64_t longest_sound_us_ = 0;
  std::vector<double> keys_at_;
  std::vector<double> sounds_at_;
};

constexpr double kIdleMinuteSeconds = 59 * 19 * kTickSeconds;

// Remote (two keys of a caller after 100 s, in the middle of a long sleep, start the silence
// again: both are taken at once, and the ticks slept through before them were counted first) and
// local (only the speaker warns).
class SilentCaller : public QuietDoor, public ::testing::WithParamInterface<bool> {};

TEST_P(SilentCaller, WakesThePcAFewTimesAMinuteAndIsStillCutOffOnTime) {
  const bool local = GetParam();
  open_run("45", local);
  const double key_at = local ? 0 : 100;
  if (!local) wiring().after(100 * kSecond, [&] { modem.caller_sends("kk"); });
  wait_for_the_end();
  if (!local) {
    ASSERT_EQ(keys_at_.size(), 2u);
    EXPECT_LT(keys_at_[1], 100 + 2 * kTickSeconds) << "the second key did not wait for a wake";
  }
  EXPECT_EQ(door_state.exit_reason, EXIT_KEYBOARD_TIMEOUT);
  EXPECT_NEAR(seconds(), key_at + 369.5, 1.0);
  EXPECT_EQ(wiring().beeps, 5);
  ASSERT_EQ(sounds_at_.size(), 5u);
  for (int m = 2; m <= 6; ++m) {
    // The first tick-second of the silence is cut short by the one under way.
    EXPECT_NEAR(sounds_at_[m - 2], key_at + m * kIdleMinuteSeconds, 19 * kTickSeconds)
        << "the warning of idle minute " << m;
  }
  if (!local) {
    EXPECT_EQ(modem.sent().substr(modem.sent().size() - 5), "\a\a\a\a\a");
  }
  EXPECT_LE(longest_sound_us_, static_cast<int64_t>(5 * kTickSeconds * kSecond))
      << "each warning still ends after 4 ticks";
  EXPECT_NE(testing_pc::screen_row(24).find(local ? "10:05 " : "10:07 "), std::string::npos)
      << "the last refresh put the time on the status line: " << testing_pc::screen_row(24);
  EXPECT_LE(wiring().sleeps, static_cast<int>(4 * seconds() / 60) + 4)
      << "about four wakes a minute at most";
}

INSTANTIATE_TEST_SUITE_P(RemoteAndLocal, SilentCaller, ::testing::Bool(),
                         [](const auto& run) { return run.param ? "Local" : "Remote"; });

// Nobody watches the screen (a node's consoles all away): the status line's minute wakes nobody,
// and a console that comes finds it redrawn at once.
TEST_F(QuietDoor, AnUnwatchedScreenSleepsThroughTheStatusMinuteUntilAConsoleComes) {
  wiring().screen_is_watched = false;
  open_run("45");
  std::string status_before_console;
  int sleeps_before_console = 0;
  wiring().at(90 * kSecond, [&] {
    status_before_console = testing_pc::screen_row(24);
    sleeps_before_console = wiring().sleeps;
    wiring().screen_is_watched = true;
  });
  while (seconds() < 91) door_get_key();
  EXPECT_EQ(status_before_console.find("10:01 "), std::string::npos)
      << "the minute was drawn with nobody watching: " << status_before_console;
  EXPECT_LE(sleeps_before_console, 2) << "the PC woke for the status minute";
  EXPECT_NE(testing_pc::screen_row(24).find("10:01 "), std::string::npos)
      << "the console found the status line of a minute ago: " << testing_pc::screen_row(24);
}

// The drain at the end looks at the keyboard between two bursts to the line: that is no wait.
TEST_F(QuietDoor, TheGoodbyeLeavesAtOnce) {
  open_run("45");
  door_close();
  EXPECT_NE(modem.sent().find("Returning to system"), std::string::npos);
  EXPECT_LT(seconds(), 0.5);
}

TEST_F(QuietDoor, TheCallersTimeRunsOutAtItsMinuteOnASleepingPc) {
  start_clock_at(10, 0, 30);
  open_run("3");
  wait_for_the_end();
  EXPECT_EQ(door_state.exit_reason, EXIT_TIME_EXPIRED);
  // Found by the first poll at or after 10:04:00, which a sleeping PC makes at the first tick
  // after it; the poll's look at the keyboard then waits a tick more, as a waking PC's always did.
  EXPECT_GE(seconds(), 210.0);
  EXPECT_LT(seconds(), 210.0 + 2 * kTickSeconds);
  EXPECT_LE(wiring().sleeps, 4 * 4);
}

}  // namespace
}  // namespace door_test
