// The binary started in a terminal without a game to play: what the sysop sees and gets back.
#include <gtest/gtest.h>

#include "pty_harness.h"
#include "support/scratch_folder.h"

namespace {

using e2e::PtyRun;

struct PtyTest : ::testing::Test {
  testing_pc::ScratchFolder folder;
  std::string dir = folder.path();
  PtyRun run;
  void TearDown() override { e2e::pty_close(run); }
};

TEST_F(PtyTest, NoArgumentTellsTheSysopAndEndsWithCodeOne) {
  ASSERT_TRUE(e2e::pty_start(run, {}, dir));
  ASSERT_TRUE(e2e::pty_wait_exit(run, 10000)) << run.output;
  EXPECT_EQ(run.exit_signal, 0);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("Command line argument required.  Refer to door documentation!"),
            std::string::npos)
      << run.output;
  // The terminal is left as it was found: modes, normal screen, autowrap, cursor.
  EXPECT_TRUE(e2e::pty_same_modes(run.modes_at_start, e2e::pty_modes(run)));
  size_t entered = run.output.rfind("\x1b[?1049h");
  ASSERT_NE(entered, std::string::npos);
  size_t left = run.output.find("\x1b[?1049l", entered);
  EXPECT_NE(left, std::string::npos);
  EXPECT_NE(run.output.find("\x1b[?7h", entered), std::string::npos);
}

// The reason comes on the sysop's terminal once it is given back, not on the door's screen.
TEST_F(PtyTest, ReasonForTheEndFollowsTheTerminalGivenBack) {
  ASSERT_TRUE(e2e::pty_start(run, {"none.cfg"}, dir));
  ASSERT_TRUE(e2e::pty_wait_exit(run, 20000)) << run.output;
  EXPECT_EQ(run.exit_code, 1);
  const std::string line =
      "zidivozo: cannot open the game configuration file none.cfg: No such file or directory\r\n";
  size_t left = run.output.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(line), run.output.size() - line.size()) << run.output;
  EXPECT_GT(run.output.find(line), left);
}

TEST_F(PtyTest, UnknownDisplayIsRefusedBeforeTheTerminalIsTouched) {
  ASSERT_TRUE(e2e::pty_start(run, {"game.cfg"}, dir, {"ZIDIVOZO_DISPLAY=window"}));
  ASSERT_TRUE(e2e::pty_wait_exit(run, 10000)) << run.output;
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("zidivozo: ZIDIVOZO_DISPLAY=window"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\x1b[?1049h"), std::string::npos);
  EXPECT_TRUE(e2e::pty_same_modes(run.modes_at_start, e2e::pty_modes(run)));
}

// Nothing is drawn: the terminal gets only the line on standard error.
TEST_F(PtyTest, DisplayNoneDrawsNothing) {
  ASSERT_TRUE(e2e::pty_start(run, {}, dir, {"ZIDIVOZO_DISPLAY=none"}));
  ASSERT_TRUE(e2e::pty_wait_exit(run, 10000)) << run.output;
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output,
            "zidivozo: no game configuration file given (zidivozo --help shows the usage)\r\n");
}

}  // namespace
