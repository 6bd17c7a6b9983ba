// A caller on the line: the door run by a BBS with the caller behind a UART on a socket, or behind
// a FOSSIL port on the standard I/O of a pseudo-terminal, as BBS packages run native doors.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "caller.h"
#include "pty_harness.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using e2e::Caller;
using e2e::PtyRun;

struct Line : ::testing::Test {
  testing_pc::ScratchFolder folder;
  std::string dir = folder.path();
  PtyRun sysop;
  Caller caller;
  int port = e2e::free_tcp_port();

  void SetUp() override {
    testing_pc::copy_example("game.cfg", dir + "/game.cfg");
    // A remote caller on COM1 at 38400 bps.
    testing_pc::copy_example("DOOR-COM1.SYS", dir + "/DOOR.SYS");
  }
  void TearDown() override {
    e2e::caller_hang_up(caller);
    e2e::pty_close(sysop);
  }
  std::string listen_wire(const std::string& options = ",utf8") {
    return "ZIDIVOZO_COM1=listen:127.0.0.1:" + std::to_string(port) + options;
  }
  bool exists(const char* name) { return testing_pc::file_exists(fs::path(dir) / name); }
  std::string rows_1_to_23(const e2e::PtyScreen& s) {
    std::string text;
    for (int r = 1; r <= 23; ++r) text += e2e::pty_screen_row(s, r) + "\n";
    return text;
  }
  // Both screens are painted in pieces: they are read until they agree, or for ten seconds.
  void expect_same_rows_as_the_sysop() {
    const int64_t end = e2e::now_ms() + 10000;
    while (rows_1_to_23(caller.screen) != rows_1_to_23(sysop.screen) && e2e::now_ms() < end)
      e2e::caller_wait_bytes(caller, caller.received.size() + 1, 50, &sysop);
    EXPECT_EQ(rows_1_to_23(caller.screen), rows_1_to_23(sysop.screen));
  }
};

TEST_F(Line, ACallerOnASocketPlaysAGameToTheEndAndSeesWhatTheSysopSees) {
  ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir, {listen_wire()}));
  ASSERT_TRUE(e2e::caller_connect(caller, port, 10000, &sysop));
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "PRESS ANY KEY TO START", 60000, &sysop))
      << e2e::pty_screen_text(caller.screen);
  e2e::caller_send(caller, " ");
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "ENTER ROW LETTER", 5000, &sysop));
  expect_same_rows_as_the_sysop();

  // Eight bomb marks along row A, set off: whatever they hit, the game is over.
  for (char col = '1'; col <= '8'; ++col) e2e::caller_send(caller, std::string("a") + col + "x");
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "ARE YOU READY TO ZIDIVOZO?", 5000, &sysop))
      << e2e::pty_screen_text(caller.screen);
  e2e::caller_send(caller, "y");
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "DO YOU WISH TO PLAY AGAIN?", 5000, &sysop))
      << e2e::pty_screen_text(caller.screen);
  expect_same_rows_as_the_sysop();
  e2e::caller_send(caller, "n");
  // The fastest players are shown when the table has a row (a blast that destroyed a bomb).
  for (int i = 0; i < 100 && !e2e::caller_wait_screen(caller, "Thanks for playing", 100, &sysop);
       ++i) {
    if (pty_screen_text(caller.screen).find("PRESS ANY KEY TO CONTINUE") != std::string::npos)
      e2e::caller_send(caller, " ");
  }
  ASSERT_NE(pty_screen_text(caller.screen).find("Thanks for playing"), std::string::npos)
      << e2e::pty_screen_text(caller.screen);
  EXPECT_TRUE(e2e::caller_wait_screen(caller, "Returning to system, Please wait...", 15000, &sysop))
      << e2e::pty_screen_text(caller.screen);
  ASSERT_TRUE(e2e::pty_wait_exit(sysop, 15000));
  EXPECT_EQ(sysop.exit_code, 0);
  EXPECT_FALSE(exists("doorbusy.fil"));
}

// A caller who sent XOFF and never XON holds the door's goodbye: SIGTERM still ends the run once
// the line has taken nothing for ten seconds, with the goodbye offered to the line. On real time:
// the end's ten seconds are held against the wall clock, where minutes would show.
TEST_F(Line, SigtermEndsARunWhoseCallerHoldsXoffWithTheGoodbyeOffered) {
  ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir, {listen_wire(), e2e::kRealClock}));
  ASSERT_TRUE(e2e::caller_connect(caller, port, 10000, &sysop));
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "PRESS ANY KEY TO START", 60000, &sysop));
  // The XOFF is at the door's end of the line before the signal is sent, and the door takes in
  // what its wires hold before it acts on a break.
  e2e::caller_send(caller, "\x13");
  const int64_t ended = e2e::now_ms();
  kill(sysop.pid, SIGTERM);
  // Ten seconds of no progress and the hang-up; a stalled end that waits on the caller takes
  // minutes. The margin is for a loaded machine.
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "Returning to system, Please wait...", 25000, &sysop))
      << e2e::pty_screen_text(caller.screen);
  ASSERT_TRUE(e2e::pty_wait_exit(sysop, 5000));
  EXPECT_LT(e2e::now_ms() - ended, 20000);
  EXPECT_EQ(sysop.exit_code, 1);
  EXPECT_NE(sysop.output.find("zidivozo: ended by SIGTERM"), std::string::npos) << sysop.output;
  EXPECT_FALSE(exists("doorbusy.fil"));
}

// PCBOARD.SYS of the examples made remote: 38400 bps on COM1.
std::string remote_pcboard_sys() {
  std::string image =
      testing_pc::read_file((fs::path(ZIDIVOZO_SOURCE_DIR) / "examples" / "PCBOARD.SYS").string());
  image.replace(18, 5, "38400");
  image[125] = '1';
  return image;
}

// On real time: the carrier watch's five seconds are held against the wall clock.
TEST_F(Line, ACallerWhoHangsUpEndsTheRunAsALostCarrier) {
  testing_pc::write_file("game.cfg", "ZIDIVOZO!\r\nPCBOARD.SYS\r\nTEST BBS\r\nTHE SYSOP\r\n");
  testing_pc::write_file("PCBOARD.SYS", remote_pcboard_sys());
  fs::last_write_time(fs::path(dir) / "PCBOARD.SYS",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  auto written_before = fs::last_write_time(fs::path(dir) / "PCBOARD.SYS");
  ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir, {listen_wire(), e2e::kRealClock}));
  ASSERT_TRUE(e2e::caller_connect(caller, port, 10000, &sysop));
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "PRESS ANY KEY TO START", 60000, &sysop));
  e2e::caller_send(caller, " ");
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "ENTER ROW LETTER", 5000, &sysop));
  e2e::caller_send(caller, "c");
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "ROW: C", 5000, &sysop));
  e2e::caller_hang_up(caller);
  auto hung_up = std::chrono::steady_clock::now();
  // The carrier watch sees the loss within about five seconds and the game ends; the door then
  // takes the modem off hook (DTR down 2 s, up 1 s, "ATH1") before it exits.
  while (exists("doorbusy.fil") &&
         std::chrono::steady_clock::now() - hung_up < std::chrono::seconds(6))
    e2e::pty_wait_exit(sysop, 50);
  EXPECT_FALSE(exists("doorbusy.fil")) << "the run has not ended within 6 seconds";
  ASSERT_TRUE(e2e::pty_wait_exit(sysop, 10000));
  EXPECT_EQ(sysop.exit_code, 1);
  EXPECT_NE(e2e::pty_screen_text(sysop.screen).find("CARRIER LOST!!"), std::string::npos)
      << e2e::pty_screen_text(sysop.screen);
  EXPECT_FALSE(exists("doorbusy.fil"));
  EXPECT_GT(fs::last_write_time(fs::path(dir) / "PCBOARD.SYS"), written_before)
      << "PCBOARD.SYS is written back";
}

// A BBS that runs native doors hands the caller over on standard I/O, a pseudo-terminal; the door
// reaches it through a FOSSIL port on that wire. The pty's master side is the caller. On real
// time: how soon the door ends once the caller is gone is held against the wall clock.
TEST_F(Line, AFossilPortOnStandardIoOfAPseudoTerminal) {
  PtyRun& bbs = sysop;
  ASSERT_TRUE(e2e::pty_start(bbs, {"game.cfg", "PORT:F:1"}, dir,
                             {"ZIDIVOZO_FOSSIL0=stdio,utf8", e2e::kRealClock}));
  ASSERT_TRUE(e2e::pty_wait_screen(bbs, "PRESS ANY KEY TO START", 60000))
      << e2e::pty_screen_text(bbs.screen);
  EXPECT_TRUE(exists("doorbusy.fil"));
  e2e::pty_send(bbs, " ");
  ASSERT_TRUE(e2e::pty_wait_screen(bbs, "ENTER ROW LETTER", 5000))
      << e2e::pty_screen_text(bbs.screen);
  e2e::pty_send(bbs, "d");
  EXPECT_TRUE(e2e::pty_wait_screen(bbs, "ROW: D", 5000)) << e2e::pty_screen_text(bbs.screen);
  e2e::pty_send(bbs, "\x03");  // the caller's Ctrl-C is a byte, not a signal
  e2e::pty_send(bbs, "4");
  EXPECT_TRUE(e2e::pty_wait_screen(bbs, "COLUMN: 4", 5000)) << e2e::pty_screen_text(bbs.screen);
  EXPECT_FALSE(bbs.exited);

  // The master side closed: the caller is gone.
  close(bbs.master);
  bbs.master = -1;
  auto hung_up = std::chrono::steady_clock::now();
  for (int i = 0; i < 100 && !bbs.exited; ++i) {
    e2e::pty_wait_exit(bbs, 100);
  }
  ASSERT_TRUE(bbs.exited);
  EXPECT_LT(std::chrono::steady_clock::now() - hung_up, std::chrono::seconds(8));
  EXPECT_EQ(bbs.exit_code, 1);
  EXPECT_FALSE(exists("doorbusy.fil"));
}

TEST_F(Line, ATelnetClientGoesToCharacterModeAndNoNegotiationReachesTheGame) {
  ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir, {listen_wire(",telnet,utf8")}));
  ASSERT_TRUE(e2e::caller_connect(caller, port, 10000, &sysop));
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "PRESS ANY KEY TO START", 60000, &sysop));
  // The door offered to echo and to suppress go-ahead: a client turns to character mode on that.
  EXPECT_NE(caller.received.find("\xff\xfb\x01"), std::string::npos) << "WILL ECHO";
  EXPECT_NE(caller.received.find("\xff\xfb\x03"), std::string::npos) << "WILL SUPPRESS-GO-AHEAD";

  // The client's answers alone: had any of their bytes reached the game, it would have started.
  e2e::caller_send(caller, e2e::kTelnetClientAnswers);
  e2e::caller_settle(caller, 1000, &sysop);
  EXPECT_EQ(pty_screen_text(caller.screen).find("ENTER ROW LETTER"), std::string::npos);
  // Then the keys: 'b' starts the game; Enter and 'x' mean nothing at the row step.
  e2e::caller_send(caller, "b\rx");
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "ENTER ROW LETTER", 5000, &sysop));
  e2e::caller_send(caller, "c");
  EXPECT_TRUE(e2e::caller_wait_screen(caller, "ROW: C", 5000, &sysop))
      << e2e::pty_screen_text(caller.screen);
}

// Standard error is the caller's terminal when a BBS hands the caller over on standard I/O: the
// door's reason for ending must not reach the caller there.
TEST_F(Line, NothingGoesToStandardErrorWhenItIsTheCallersWire) {
  PtyRun& bbs = sysop;
  ASSERT_TRUE(e2e::pty_start(bbs, {"game.cfg"}, dir, {"ZIDIVOZO_COM1=stdio"}));
  ASSERT_TRUE(e2e::pty_read_until(bbs, "p r e s e n t s", 10000)) << bbs.output;
  kill(bbs.pid, SIGTERM);
  ASSERT_TRUE(e2e::pty_wait_exit(bbs, 10000));
  EXPECT_EQ(bbs.exit_code, 1);
  EXPECT_NE(bbs.output.find("Returning to system"), std::string::npos) << bbs.output;
  EXPECT_EQ(bbs.output.find("zidivozo:"), std::string::npos) << bbs.output;
}

// A wire that cannot be opened: the port shows no carrier and the run ends, and the sysop reads
// why once the terminal is back (not on the door's screen, where it would be lost), in one line:
// no caller ever came, so no carrier was lost.
TEST_F(Line, AWireThatCannotBeOpenedIsReportedOnceTheTerminalIsBack) {
  ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir, {"ZIDIVOZO_COM1=/dev/no-such-modem"}));
  ASSERT_TRUE(e2e::pty_wait_exit(sysop, 10000));
  EXPECT_EQ(sysop.exit_code, 1);
  size_t back = sysop.output.rfind("\x1b[?1049l");
  ASSERT_NE(back, std::string::npos);
  const std::string report =
      "zidivozo: ZIDIVOZO_COM1=/dev/no-such-modem: cannot be opened: No such file or directory\r\n";
  size_t at = sysop.output.find(report);
  ASSERT_NE(at, std::string::npos) << sysop.output;
  EXPECT_GT(at, back) << "written while the door's screen was up";
  EXPECT_EQ(sysop.output.find("zidivozo:", at + 1), std::string::npos) << sysop.output;
  EXPECT_FALSE(exists("doorbusy.fil"));
}

}  // namespace
