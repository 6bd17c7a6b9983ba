// The clock the whole-program tests run the door on: the tests' build runs it at the rate its
// environment names, and the door's own binary keeps real time whatever that says. The presents
// screen stands five seconds of the door's clock before the title is drawn.
#include <gtest/gtest.h>

#include <string>

#include "pty_harness.h"
#include "sample_door_test.h"

namespace {

using FastClock = e2e::SampleDoorTest;

TEST_F(FastClock, OnlyTheTestsBuildRunsThePresentsPauseFaster) {
  struct Case {
    const char* binary;
    int shortest_ms, longest_ms;
  };
  // On real time for the door's own binary: that the pause lasts its five seconds there is the
  // point.
  for (const Case& c :
       {Case{ZIDIVOZO_SHIPPED_BINARY, 4500, 15000}, Case{ZIDIVOZO_BINARY, 0, 2500}}) {
    SCOPED_TRACE(c.binary);
    ASSERT_TRUE(e2e::pty_start_command(run, {c.binary, "game.cfg"}, dir, {"FAST_CLOCK_RATE=10"}));
    ASSERT_TRUE(e2e::pty_wait_screen(run, "p r e s e n t s", 10000))
        << e2e::pty_screen_text(run.screen);
    const int64_t shown = e2e::now_ms();
    ASSERT_TRUE(e2e::pty_wait_screen(run, "Version", 20000)) << e2e::pty_screen_text(run.screen);
    const int64_t stood = e2e::now_ms() - shown;
    EXPECT_GE(stood, c.shortest_ms);
    EXPECT_LE(stood, c.longest_ms);
    e2e::pty_close(run);
    run = e2e::PtyRun{};
  }
}

}  // namespace
