// The end of a run with the sysop's shell up: a second SIGTERM ends it within 2 seconds and leaves
// nothing behind (busy lock, PCBOARD.SYS with the sysop's toggles, the shell's processes, the
// terminal's modes). And the shell itself: the caller hears of it before it starts, and the
// keyboard's Ctrl-C in it is the shell's.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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
  void start(const std::string& comspec) {
    ASSERT_TRUE(e2e::pty_start(
        sysop, {"game.cfg"}, dir,
        {"ZIDIVOZO_COM1=listen:127.0.0.1:" + std::to_string(port), "COMSPEC=" + comspec}));
    ASSERT_TRUE(e2e::caller_connect(caller, port, 10000, &sysop));
    // The presents and title screens take 15 seconds; their pauses read no keys.
    ASSERT_TRUE(e2e::caller_wait_screen(caller, "PRESS ANY KEY TO START", 60000, &sysop))
        << e2e::pty_screen_text(caller.screen);
    e2e::pty_send(sysop, kF3);
    e2e::pty_send(sysop, kAltX);
    ASSERT_TRUE(e2e::pty_wait_screen(sysop, "(P)", 5000)) << e2e::pty_screen_text(sysop.screen);
  }

  // Two SIGTERMs from the BBS: the run is gone within about 2 seconds, with nothing left behind.
  void end_with_two_signals() {
    kill(sysop.pid, SIGTERM);
    usleep(100'000);  // two signals sent at once may arrive as one
    kill(sysop.pid, SIGTERM);
    int64_t sent = e2e::now_ms();
    ASSERT_TRUE(e2e::pty_wait_exit(sysop, 10000));
    EXPECT_LT(e2e::now_ms() - sent, 2500);
    EXPECT_EQ(sysop.exit_code, 1);
    EXPECT_FALSE(exists("doorbusy.fil"));
    std::string image = testing_pc::read_file(dir + "/PCBOARD.SYS");
    EXPECT_EQ(image.substr(2, 2), "-1") << "the Printer toggle is written back";
    EXPECT_EQ(image[8], 'X') << "the next-caller flag is written back";
    EXPECT_TRUE(e2e::pty_same_modes(sysop.modes_at_start, e2e::pty_modes(sysop)));
  }
};

TEST_F(RunEnd, TwoSignalsDuringTheShellEndItsProcessesAndTheRun) {
  // A shell that ignores the hang-up, and a child of its own that does too.
  start(shell("trap '' HUP\nsleep 1000 &\necho $! > child.pid\necho SHELL UP\nwait\n"));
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
