// The end of a run with the sysop's shell up, or with a caller who holds the door's output: a
// second SIGTERM ends it within 2 seconds and leaves nothing behind (busy lock, PCBOARD.SYS with
// the sysop's toggles, the shell's processes, the display socket, the terminal's modes). And the
// shell itself: the caller hears of it before it starts, and the keyboard's Ctrl-C in it is the
// shell's.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "caller.h"
#include "pty_harness.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr char kF3[] = "\x1bOR";
constexpr char kF5[] = "\x1b[15~";
constexpr char kF8[] = "\x1b[19~";
constexpr char kAltX[] = "\x1bx";

struct RunEnd : ::testing::Test {
  testing_pc::ScratchFolder folder;
  std::string dir = folder.path();
  e2e::PtyRun sysop;
  e2e::Caller caller;
  int port = e2e::free_tcp_port();

  void SetUp() override {
    testing_pc::write_file("game.cfg", "ZIDIVOZO!\r\nPCBOARD.SYS\r\nTEST BBS\r\nTHE SYSOP\r\n");
    // The sample PCBOARD.SYS made remote: 38400 bps on COM1.
    std::string image = testing_pc::read_file(
        (fs::path(ZIDIVOZO_SOURCE_DIR) / "examples" / "PCBOARD.SYS").string());
    image.replace(18, 5, "38400");
    image[125] = '1';
    testing_pc::write_file("PCBOARD.SYS", image);
  }
  void TearDown() override {
    e2e::caller_hang_up(caller);
    e2e::pty_close(sysop);
  }
  bool exists(const std::string& name) { return testing_pc::file_exists(dir + "/" + name); }
  std::string shell(const std::string& script) {
    std::string path = dir + "/shell.sh";
    testing_pc::write_file(path, "#!/bin/sh\n" + script);
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  // A caller on the line, past the title, with the sysop's Printer toggle and next-caller flag
  // changed.
  void start(const std::string& comspec, std::vector<std::string> env = {}) {
    env.push_back("ZIDIVOZO_COM1=listen:127.0.0.1:" + std::to_string(port));
    env.push_back("COMSPEC=" + comspec);
    start_with(env);
    press_toggles(sysop);
  }
  void start_with(const std::vector<std::string>& env) {
    ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir, env));
    ASSERT_TRUE(e2e::caller_connect(caller, port, 10000, &sysop));
    // The presents and title screens take 15 seconds; their pauses read no keys.
    ASSERT_TRUE(e2e::caller_wait_screen(caller, "PRESS ANY KEY TO START", 60000, &sysop))
        << e2e::pty_screen_text(caller.screen);
  }
  void press_toggles(e2e::PtyRun& console) {
    e2e::pty_send(console, kF3);
    e2e::pty_send(console, kAltX);
    ASSERT_TRUE(e2e::pty_wait_screen(console, "(P)", 5000)) << e2e::pty_screen_text(console.screen);
  }

  // Two SIGTERMs from the BBS, the second after gap_ms: the run is gone within about 2 seconds,
  // with nothing left behind. The margin over 2 seconds is for a loaded machine.
  void end_with_two_signals(int gap_ms = 100, int within_ms = 2500) {
    kill(sysop.pid, SIGTERM);
    // Two signals sent at once may arrive as one; the door's terminal is read meanwhile.
    e2e::pty_read_until(sysop, "\x01", gap_ms);
    kill(sysop.pid, SIGTERM);
    int64_t sent = e2e::now_ms();
    ASSERT_TRUE(e2e::pty_wait_exit(sysop, 10000));
    EXPECT_LT(e2e::now_ms() - sent, within_ms);
    EXPECT_EQ(sysop.exit_code, 1);
    // Through the door's own closing: from the signal handler the line would say the run was
    // stuck.
    EXPECT_NE(sysop.output.find("zidivozo: ended at once by a second signal (SIGTERM)\r\n"),
              std::string::npos)
        << sysop.output;
    EXPECT_FALSE(exists("doorbusy.fil"));
    std::string image = testing_pc::read_file(dir + "/PCBOARD.SYS");
    EXPECT_EQ(image.substr(2, 2), "-1") << "the Printer toggle is written back";
    EXPECT_EQ(image[8], 'X') << "the next-caller flag is written back";
    EXPECT_TRUE(e2e::pty_same_modes(sysop.modes_at_start, e2e::pty_modes(sysop)));
  }
};

// On real time: the second signal comes while the door gives the shell its half second after the
// hang-up, and the end is held against the wall clock.
TEST_F(RunEnd, TwoSignalsDuringTheShellEndItsProcessesAndTheRun) {
  // A shell that ignores the hang-up, and a child of its own that does too.
  start(shell("trap '' HUP\nsleep 1000 &\necho $! > child.pid\necho SHELL UP\nwait\n"),
        {e2e::kRealClock});
  e2e::pty_send(sysop, kF5);
  ASSERT_TRUE(e2e::pty_read_until(sysop, "SHELL UP", 10000)) << sysop.output;
  // What the door sent before the shell has reached the caller while the shell runs.
  EXPECT_TRUE(e2e::caller_wait_screen(caller, "Sysop has exited to DOS, please standby ...", 5000))
      << caller.received.substr(caller.received.size() - 300);

  end_with_two_signals();
  pid_t child = std::stoi(testing_pc::read_file(dir + "/child.pid"));
  // Gone, or dead and waiting for whoever adopted it to take its exit.
  auto gone_now = [&] {
    std::string stat = testing_pc::read_file("/proc/" + std::to_string(child) + "/stat");
    size_t paren = stat.rfind(')');
    return paren == std::string::npos || stat.substr(paren + 2, 1) == "Z";
  };
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i, usleep(10'000)) gone = gone_now();
  EXPECT_TRUE(gone) << "the shell's child " << child << " still runs";
  if (!gone) kill(child, SIGKILL);
}

// A caller on telnet who holds XOFF and reads nothing more, on a node whose sysop sits at its
// terminal or at a console attached to its socket: the end's goodbye waits on the line, and a
// second signal cuts that wait short.
struct StuckEnd : RunEnd, ::testing::WithParamInterface<bool> {
  bool headless() const { return GetParam(); }
};

// On real time: the second signal comes a second after the first, while the goodbye's ten
// seconds of waiting on the line last, and the end is held against the wall clock.
TEST_P(StuckEnd, ASecondSignalEndsARunWhoseCallerHoldsXoffAndReadsNothing) {
  const std::string socket = dir + "/node.sock";
  std::vector<std::string> env = {
      "ZIDIVOZO_COM1=listen:127.0.0.1:" + std::to_string(port) + ",telnet", e2e::kRealClock};
  if (headless()) env.push_back("ZIDIVOZO_DISPLAY=unix:" + socket);
  start_with(env);
  e2e::PtyRun console;
  if (headless()) {
    ASSERT_TRUE(exists("node.sock"));
    ASSERT_TRUE(e2e::pty_start(console, {"--attach", socket}, dir));
  }
  e2e::PtyRun& keys = headless() ? console : sysop;
  e2e::caller_send(caller, " ");
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "ENTER ROW LETTER", 5000, &keys));
  press_toggles(keys);
  e2e::caller_send(caller, "\x13");

  end_with_two_signals(1000, 3000);
  if (headless()) {
    EXPECT_FALSE(exists("node.sock"));
    ASSERT_TRUE(e2e::pty_wait_exit(console, 5000));
    EXPECT_TRUE(e2e::pty_same_modes(console.modes_at_start, e2e::pty_modes(console)));
    e2e::pty_close(console);
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, StuckEnd, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Socket" : "Terminal";
                         });

TEST_F(RunEnd, TheKeyboardsCtrlCInTheShellIsTheShells) {
  start(
      shell("trap 'echo SHELL GOT CTRL-C; exit 0' INT\necho SHELL UP\n"
            "while :; do sleep 1; done\n"));
  e2e::pty_send(sysop, kF5);
  ASSERT_TRUE(e2e::pty_read_until(sysop, "SHELL UP", 10000)) << sysop.output;
  e2e::pty_send(sysop, "\x03");
  ASSERT_TRUE(e2e::pty_read_until(sysop, "SHELL GOT CTRL-C", 5000)) << sysop.output;
  ASSERT_TRUE(e2e::pty_wait_screen(sysop, "Sysop has returned. Thanks for waiting.", 5000))
      << e2e::pty_screen_text(sysop.screen);
  EXPECT_FALSE(sysop.exited) << "the run went on";
  e2e::pty_send(sysop, kF8);
  ASSERT_TRUE(e2e::pty_wait_exit(sysop, 10000));
  EXPECT_EQ(sysop.exit_code, 1);
  EXPECT_EQ(sysop.output.find("ended by SIGINT"), std::string::npos) << sysop.output;
  EXPECT_NE(sysop.output.find("Sysop has requested your return to the board..."),
            std::string::npos);
}

}  // namespace
