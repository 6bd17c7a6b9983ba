// A local game in a terminal, as the sysop runs it: the screens, keys typed, a window too small
// and back, SIGTERM, a quit to the farewell and a hang-up.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>

#include "pty_harness.h"
#include "sample_door_test.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using e2e::PtyRun;

struct PtyGame : e2e::SampleDoorTest {
  // The program's last output is this line, after it left the alternate screen.
  bool ends_with_line_after_the_terminal(const std::string& text) {
    std::string line = text + "\r\n";
    size_t left = run.output.rfind("\x1b[?1049l");
    return left != std::string::npos && run.output.size() >= line.size() &&
           run.output.compare(run.output.size() - line.size(), line.size(), line) == 0 &&
           run.output.size() - line.size() > left;
  }
};

TEST_F(PtyGame, SysopRunsALocalGameInATerminal) {
  ASSERT_TRUE(e2e::pty_start(run, {"game.cfg"}, dir));
  // The presents and title screens take 15 seconds of the door's clock.
  ASSERT_TRUE(e2e::pty_wait_screen(run, "PRESS ANY KEY TO START", 60000))
      << e2e::pty_screen_text(run.screen);
  EXPECT_TRUE(exists("doorbusy.fil"));

  // Keys as the terminal sends them reach the game, and its echo comes back on the screen.
  e2e::pty_send(run, "x");
  EXPECT_TRUE(e2e::pty_wait_screen(run, "ENTER ROW LETTER", 5000))
      << e2e::pty_screen_text(run.screen);
  e2e::pty_send(run, "B");
  EXPECT_TRUE(e2e::pty_wait_screen(run, "ROW: B", 5000)) << e2e::pty_screen_text(run.screen);
  e2e::pty_send(run, "3");
  EXPECT_TRUE(e2e::pty_wait_screen(run, "COLUMN: 3", 5000)) << e2e::pty_screen_text(run.screen);

  // A window too small gets the notice; grown back, the whole screen again.
  e2e::pty_resize(run, 20, 70);
  EXPECT_TRUE(e2e::pty_wait_screen(run, "80 x 25", 5000)) << e2e::pty_screen_text(run.screen);
  // The repaint may arrive in pieces: its last row is read before the rest is looked at.
  e2e::pty_resize(run, 25, 80);
  EXPECT_TRUE(e2e::pty_wait_screen(run, "press 'I' for instructions", 5000))
      << e2e::pty_screen_text(run.screen);
  EXPECT_NE(e2e::pty_screen_text(run.screen).find("COLUMN: 3"), std::string::npos)
      << e2e::pty_screen_text(run.screen);
  EXPECT_NE(e2e::pty_screen_text(run.screen).find("ZIDIVOZO!"), std::string::npos)
      << e2e::pty_screen_text(run.screen);

  // SIGTERM ends the run as Ctrl-Break does: exit code 1, the busy lock gone, the terminal back.
  kill(run.pid, SIGTERM);
  ASSERT_TRUE(e2e::pty_wait_exit(run, 10000));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(ends_with_line_after_the_terminal("zidivozo: ended by SIGTERM")) << run.output;
  EXPECT_FALSE(exists("doorbusy.fil"));
  EXPECT_FALSE(run.screen.alternate);
  EXPECT_TRUE(e2e::pty_same_modes(run.modes_at_start, e2e::pty_modes(run)));
}

// A run killed outright (kill -9, the out-of-memory killer) leaves its busy lock behind; the next
// caller gets the game all the same, and the sysop a line naming the run that left the lock, in
// the run log too.
TEST_F(PtyGame, ALockLeftByAKilledRunDoesNotTurnTheNextCallerAway) {
  ASSERT_TRUE(e2e::pty_start(run, {"game.cfg"}, dir));
  ASSERT_TRUE(e2e::pty_wait_screen(run, "p r e s e n t s", 10000))
      << e2e::pty_screen_text(run.screen);
  ASSERT_TRUE(exists("doorbusy.fil"));
  const pid_t killed = run.pid;
  kill(run.pid, SIGKILL);
  ASSERT_TRUE(e2e::pty_wait_exit(run, 5000));
  e2e::pty_close(run);
  ASSERT_TRUE(exists("doorbusy.fil"));

  run = PtyRun{};
  ASSERT_TRUE(e2e::pty_start(run, {"game.cfg"}, dir, {"ZIDIVOZO_LOG=run.log"}));
  ASSERT_TRUE(e2e::pty_wait_screen(run, "p r e s e n t s", 10000))
      << e2e::pty_screen_text(run.screen);
  EXPECT_EQ(e2e::pty_screen_text(run.screen).find("in use by another player"), std::string::npos);
  const std::string log = testing_pc::read_file(fs::path(dir) / "run.log");
  EXPECT_NE(log.find(": doorbusy.fil: taken over from a run that is gone (node "), std::string::npos)
      << log;
  kill(run.pid, SIGTERM);
  ASSERT_TRUE(e2e::pty_wait_exit(run, 10000));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("zidivozo: doorbusy.fil: taken over from a run that is gone (node "),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(", process " + std::to_string(killed) + " on "), std::string::npos)
      << run.output;
  EXPECT_TRUE(ends_with_line_after_the_terminal("zidivozo: ended by SIGTERM")) << run.output;
  EXPECT_FALSE(exists("doorbusy.fil"));
}

TEST_F(PtyGame, QuitAtTheRowStepEndsWithTheFarewell) {
  ASSERT_TRUE(e2e::pty_start(run, {"game.cfg"}, dir));
  ASSERT_TRUE(e2e::pty_wait_screen(run, "PRESS ANY KEY TO START", 60000))
      << e2e::pty_screen_text(run.screen);
  e2e::pty_send(run, " ");
  ASSERT_TRUE(e2e::pty_wait_screen(run, "ENTER ROW LETTER", 5000));
  e2e::pty_send(run, "q");
  EXPECT_TRUE(e2e::pty_wait_screen(run, "Thanks for playing", 5000))
      << e2e::pty_screen_text(run.screen);
  ASSERT_TRUE(e2e::pty_wait_exit(run, 15000));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_FALSE(exists("doorbusy.fil"));
  EXPECT_FALSE(run.screen.alternate);
  EXPECT_TRUE(e2e::pty_same_modes(run.modes_at_start, e2e::pty_modes(run)));
}

// A caller with a minute left who sits at the board is returned to the system once the clock has
// passed it, the limit worked out from the date and time and waited for on the monotonic clock.
TEST_F(PtyGame, ACallerWhoseTimeRunsOutIsReturnedToTheSystem) {
  std::string door_sys = testing_pc::read_file(fs::path(dir) / "DOOR.SYS");
  const size_t minutes = door_sys.find("\r\n999\r\n");
  ASSERT_NE(minutes, std::string::npos) << door_sys;
  door_sys.replace(minutes, 7, "\r\n1\r\n");
  testing_pc::write_file(fs::path(dir) / "DOOR.SYS", door_sys);
  ASSERT_TRUE(e2e::pty_start(run, {"game.cfg"}, dir));
  ASSERT_TRUE(e2e::pty_wait_screen(run, "PRESS ANY KEY TO START", 60000))
      << e2e::pty_screen_text(run.screen);
  e2e::pty_send(run, " ");
  ASSERT_TRUE(e2e::pty_wait_screen(run, "ENTER ROW LETTER", 5000))
      << e2e::pty_screen_text(run.screen);
  // Two minutes at most on the door's clock: a few seconds on the tests'.
  EXPECT_TRUE(e2e::pty_wait_screen(run, "Returning to system, time Expired!", 60000))
      << e2e::pty_screen_text(run.screen);
  ASSERT_TRUE(e2e::pty_wait_exit(run, 15000));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(exists("doorbusy.fil"));
}

// The sysop's terminal going away ends the run like a break: nobody is left to play.
TEST_F(PtyGame, HangUpOfTheTerminalEndsTheRun) {
  ASSERT_TRUE(e2e::pty_start(run, {"game.cfg"}, dir));
  ASSERT_TRUE(e2e::pty_wait_screen(run, "PRESS ANY KEY TO START", 60000))
      << e2e::pty_screen_text(run.screen);
  kill(run.pid, SIGHUP);
  ASSERT_TRUE(e2e::pty_wait_exit(run, 10000));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(ends_with_line_after_the_terminal("zidivozo: the sysop's terminal hung up (SIGHUP)"))
      << run.output;
  EXPECT_FALSE(exists("doorbusy.fil"));
  EXPECT_TRUE(e2e::pty_same_modes(run.modes_at_start, e2e::pty_modes(run)));
}

// A BBS whose SIGTERM gets no answer at once sends another signal: the run ends within a second,
// and still removes its busy lock, writes PCBOARD.SYS back and gives the terminal back.
TEST_F(PtyGame, TwoSignalsAtThePresentsScreenEndTheRunAtOnce) {
  testing_pc::copy_example("PCBOARD.SYS", dir + "/PCBOARD.SYS");
  testing_pc::write_file(fs::path(dir) / "game.cfg",
                         "ZIDIVOZO!\r\nPCBOARD.SYS\r\nThe Sample Board BBS\r\nSample Sysop\r\n");
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(fs::path(dir) / "PCBOARD.SYS", long_ago);

  ASSERT_TRUE(e2e::pty_start(run, {"game.cfg"}, dir));
  ASSERT_TRUE(e2e::pty_wait_screen(run, "p r e s e n t s", 10000))
      << e2e::pty_screen_text(run.screen);
  EXPECT_TRUE(exists("doorbusy.fil"));
  // Two of a kind sent at once may reach the program as one; these two cannot.
  kill(run.pid, SIGTERM);
  kill(run.pid, SIGINT);
  ASSERT_TRUE(e2e::pty_wait_exit(run, 1000));
  EXPECT_EQ(run.exit_signal, 0);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(exists("doorbusy.fil"));
  EXPECT_GT(fs::last_write_time(fs::path(dir) / "PCBOARD.SYS"), long_ago);
  // Which of them came second is the kernel's choice.
  EXPECT_TRUE(
      ends_with_line_after_the_terminal("zidivozo: ended at once by a second signal (SIGINT)") ||
      ends_with_line_after_the_terminal("zidivozo: ended at once by a second signal (SIGTERM)"))
      << run.output;
  EXPECT_FALSE(run.screen.alternate);
  EXPECT_TRUE(e2e::pty_same_modes(run.modes_at_start, e2e::pty_modes(run)));
}

}  // namespace
