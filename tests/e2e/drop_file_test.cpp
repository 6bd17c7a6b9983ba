// Drop files as today's BBS packages write them on Linux, read by the whole program: DOOR32.SYS
// with the caller's socket passed as its handle (telnet or not), a local one, one for a door on
// standard I/O; a DOOR.SYS with LF line ends; a drop file deep in a BBS's node folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "caller.h"
#include "pipe_run.h"
#include "pty_harness.h"
#include "support/scratch_folder.h"

namespace {

using e2e::Caller;
using e2e::PtyRun;

// The caller of these tests, Anna Example, as BBS packages describe her: handle anna, from
// Springfield, USA, security 50, 37 minutes left, ANSI, on node 2, at 38400 bps.
std::string door32_sys(const std::string& comm_type, const std::string& handle) {
  return comm_type + "\n" + handle +
         "\n38400\nExample BBS 1.0\n12\nAnna Example\nanna\n50\n37\n1\n2\n";
}
std::string door32_sys(int comm_type, int handle) {
  return door32_sys(std::to_string(comm_type), std::to_string(handle));
}

// A DOOR.SYS of 52 lines ended by LF alone, as some boards write it: the caller on this port.
std::string lf_door_sys(const std::string& port = "COM1:") {
  std::vector<std::string> l(52, "0");
  l[0] = port;
  l[1] = "38400";
  l[3] = "2";
  l[4] = "38400";
  l[5] = "Y";
  l[6] = "N";
  l[7] = "Y";
  l[8] = "N";
  l[9] = "Anna Example";
  l[10] = "Springfield, USA";
  l[14] = "50";
  l[18] = "37";
  l[19] = "GR";
  l[25] = "12";
  std::string s;
  for (const std::string& line : l) s += line + "\n";
  return s;
}

struct DropFiles : ::testing::Test {
  testing_pc::ScratchFolder folder;
  std::string dir = folder.path();
  PtyRun sysop;
  Caller caller;
  int door_end = -1;  // the door's end of the caller's socket pair, until the door has it

  void TearDown() override {
    if (door_end >= 0) close(door_end);
    e2e::caller_hang_up(caller);
    e2e::pty_close(sysop);
  }
  void config(const std::string& drop_file_path) {
    testing_pc::write_file("game.cfg",
                           "ZIDIVOZO!\r\n" + drop_file_path + "\r\nTEST BBS\r\nTHE SYSOP\r\n");
  }
  // A caller on one end of a socket pair; the other end, left open across exec, is the door's.
  void caller_on_socket_pair() {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    caller.fd = fds[0];
    door_end = fds[1];
    e2e::pty_screen_reset(caller.screen, 25, 80);
  }
  // Once the door runs, the descriptor is its own: the BBS's copy would keep the line up.
  void hand_over_door_end() {
    close(door_end);
    door_end = -1;
  }
  // The caller starts the game and quits at the first step; the door says goodbye and ends.
  void caller_plays_and_quits() {
    ASSERT_TRUE(e2e::caller_wait_screen(caller, "PRESS ANY KEY TO START", 60000, &sysop))
        << e2e::pty_screen_text(caller.screen);
    e2e::caller_send(caller, " ");
    ASSERT_TRUE(e2e::caller_wait_screen(caller, "ENTER ROW LETTER", 5000, &sysop));
    e2e::caller_send(caller, "q");
    EXPECT_TRUE(e2e::caller_wait_screen(caller, "Returning to system, Please wait...", 15000,
                                        &sysop))
        << e2e::pty_screen_text(caller.screen);
    ASSERT_TRUE(e2e::pty_wait_exit(sysop, 15000));
    EXPECT_EQ(sysop.exit_code, 0);
  }
  // A door started on the terminal with its caller on standard I/O: the caller (the terminal)
  // starts the game and quits at the first step; the door says goodbye and ends.
  void caller_on_stdio_plays_and_quits() {
    ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir, {"ZIDIVOZO_COM1=stdio"}));
    ASSERT_TRUE(e2e::pty_wait_screen(sysop, "PRESS ANY KEY TO START", 60000))
        << e2e::pty_screen_text(sysop.screen);
    e2e::pty_send(sysop, " ");
    ASSERT_TRUE(e2e::pty_wait_screen(sysop, "ENTER ROW LETTER", 5000));
    e2e::pty_send(sysop, "q");
    EXPECT_TRUE(e2e::pty_wait_screen(sysop, "Returning to system, Please wait...", 15000))
        << e2e::pty_screen_text(sysop.screen);
    ASSERT_TRUE(e2e::pty_wait_exit(sysop, 15000));
    EXPECT_EQ(sysop.exit_code, 0);
  }
  // The sysop's status line names the caller as the drop file does. The sysop's screen is painted
  // apart from the caller's, so it is read (and the caller's line with it) until it shows so.
  bool sysop_row_shows(int row, const std::string& text) {
    for (int64_t end = e2e::now_ms() + 10000; e2e::now_ms() < end;) {
      if (e2e::pty_screen_row(sysop.screen, row).find(text) != std::string::npos) return true;
      if (caller.fd >= 0) {
        e2e::caller_wait_bytes(caller, std::string::npos, 50, &sysop);
      } else {
        e2e::pty_wait_screen(sysop, text, 50);
      }
    }
    return false;
  }
  void expect_status_line(const std::string& row24, const std::string& row25) {
    EXPECT_TRUE(sysop_row_shows(24, row24)) << e2e::pty_screen_text(sysop.screen);
    EXPECT_TRUE(sysop_row_shows(25, row25)) << e2e::pty_screen_text(sysop.screen);
  }
};

TEST_F(DropFiles, ACallerOnThePassedTelnetSocketPlaysAndQuits) {
  caller_on_socket_pair();
  config("door32.sys");
  testing_pc::write_file("door32.sys", door32_sys(2, door_end));
  ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir));
  hand_over_door_end();
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "p r e s e n t s", 10000, &sysop))
      << e2e::pty_screen_text(sysop.screen);
  EXPECT_EQ(caller.received.rfind("\xff\xfb\x01", 0), 0u) << "the door offers to echo at once";
  expect_status_line("2 (38400) Anna Example", "Sec=50");
  caller_plays_and_quits();
}

TEST_F(DropFiles, ACallerOnThePassedSerialHandleGetsNoTelnet) {
  caller_on_socket_pair();
  config("door32.sys");
  testing_pc::write_file("door32.sys", door32_sys(1, door_end));
  ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir));
  hand_over_door_end();
  caller_plays_and_quits();
  EXPECT_EQ(caller.received.find('\xff'), std::string::npos) << "no telnet command";
}

TEST_F(DropFiles, ALocalDoor32SysPlaysInTheSysopsTerminal) {
  config("door32.sys");
  testing_pc::copy_example("door32.sys", dir + "/door32.sys");
  ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir));
  ASSERT_TRUE(e2e::pty_wait_screen(sysop, "PRESS ANY KEY TO START", 60000))
      << e2e::pty_screen_text(sysop.screen);
  expect_status_line("1 (Local) SYSOP", "Sec=110");
  e2e::pty_send(sysop, " ");
  ASSERT_TRUE(e2e::pty_wait_screen(sysop, "ENTER ROW LETTER", 5000));
  e2e::pty_send(sysop, "q");
  EXPECT_TRUE(e2e::pty_wait_screen(sysop, "Thanks for playing", 5000))
      << e2e::pty_screen_text(sysop.screen);
  ASSERT_TRUE(e2e::pty_wait_exit(sysop, 15000));
  EXPECT_EQ(sysop.exit_code, 0);
}

// A door on standard I/O: the BBS writes comm type 0 and no handle, and the sysop names the wire.
// Read as a local run, the caller (the terminal) would be shown nothing of the game.
TEST_F(DropFiles, AStandardIoDoor32SysOfTypeZeroServesTheCallerOnTheNamedWire) {
  config("door32.sys");
  testing_pc::write_file("door32.sys", door32_sys(0, -1));
  caller_on_stdio_plays_and_quits();
}

// The BBS passed no connection, or one that is not open, and the sysop named no wire: a line on
// standard error says so, and the run ends as one that finds no carrier, with no second line (no
// caller ever came whose carrier could be lost).
// The same for a handle no descriptor can have, named as the file writes it, and for a drop file
// naming a COM port the PC has no UART for.
TEST_F(DropFiles, NoConnectionPassedIsReportedAsAWireThatCannotBeOpened) {
  const struct {
    const char* file;
    std::string bytes;
    const char* report;
  } cases[] = {
      {"door32.sys", door32_sys(2, -1),
       "zidivozo: COM1: the BBS passed no connection in DOOR32.SYS (comm handle -1); name the "
       "caller's wire in ZIDIVOZO_COM1"},
      {"door32.sys", door32_sys(2, 57),
       "zidivozo: DOOR32.SYS=fd:57,telnet: cannot be opened: descriptor 57 is not open"},
      {"door32.sys", door32_sys("2", "99999999999"),
       "zidivozo: COM1: DOOR32.SYS names the comm handle 99999999999, which is no descriptor; "
       "name the caller's wire in ZIDIVOZO_COM1"},
      {"DOOR.SYS", lf_door_sys("COM5:"),
       "zidivozo: COM5: the drop file names a port with nothing behind it (the PC has COM1 to "
       "COM4); name the caller's wire in ZIDIVOZO_COM1"},
  };
  for (const auto& c : cases) {
    config(c.file);
    testing_pc::write_file(c.file, c.bytes);
    PtyRun run;
    ASSERT_TRUE(e2e::pty_start(run, {"game.cfg"}, dir));
    ASSERT_TRUE(e2e::pty_wait_exit(run, 10000));
    EXPECT_EQ(run.exit_code, 1) << c.report;
    const size_t at = run.output.find(c.report);
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("zidivozo:", at + 1), std::string::npos) << run.output;
    EXPECT_FALSE(testing_pc::file_exists(dir + "/doorbusy.fil")) << c.report;
    e2e::pty_close(run);
  }
}

// A board that writes the caller's socket as the COM number hands the caller over on standard I/O.
TEST_F(DropFiles, ACallerOnStandardIoBehindADropFileNamingComFivePlays) {
  config("DOOR.SYS");
  testing_pc::write_file("DOOR.SYS", lf_door_sys("COM5:"));
  caller_on_stdio_plays_and_quits();
}

// The board's own logon on a native door's node: a local drop file, with the stdio door command.
// The wire is unused, so the terminal is the local screen and keyboard, and its hang-up ends the
// run as the sysop's terminal going away does, the lock gone.
TEST_F(DropFiles, ALocalDropFileUnderAStandardIoDoorPlaysOnTheTerminalUntilItHangsUp) {
  config("DOOR.SYS");
  testing_pc::copy_example("DOOR.SYS", dir + "/DOOR.SYS");
  ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir, {"ZIDIVOZO_COM1=stdio,telnet,utf8"}));
  ASSERT_TRUE(e2e::pty_wait_screen(sysop, "p r e s e n t s", 10000))
      << e2e::pty_screen_text(sysop.screen);
  expect_status_line("(Local) SYSOP", "Sec=110");
  EXPECT_TRUE(testing_pc::file_exists(dir + "/doorbusy.fil"));
  close(sysop.master);
  sysop.master = -1;
  ASSERT_TRUE(e2e::pty_wait_exit(sysop, 5000)) << "the terminal's hang-up did not end the run";
  EXPECT_EQ(sysop.exit_code, 1);
  EXPECT_FALSE(testing_pc::file_exists(dir + "/doorbusy.fil"));
}

// Nobody can play a local run without a screen and a keyboard: the sysop is told at the start.
TEST_F(DropFiles, ALocalRunWithNoScreenAndNoKeyboardSaysSoAtTheStart) {
  config("door32.sys");
  testing_pc::write_file("door32.sys", door32_sys(0, -1));
  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  const pid_t pid = e2e::headless_start({"game.cfg"}, dir, {}, err[1], err[1]);
  close(err[1]);
  ASSERT_GT(pid, 0);
  std::string said;
  const std::string notice =
      "zidivozo: a local run with no screen and no keyboard: standard input and output are not "
      "both a terminal";
  for (int64_t end = e2e::now_ms() + 10000;
       said.find(notice) == std::string::npos && e2e::now_ms() < end;) {
    pollfd p{err[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    const ssize_t n = read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    said.append(buf, static_cast<size_t>(n));
  }
  EXPECT_NE(said.find(notice), std::string::npos) << said;
  kill(pid, SIGTERM);
  int code = -1;
  EXPECT_TRUE(e2e::headless_wait(pid, 10000, code));
  close(err[0]);
}

// A board that runs its doors on its own pseudo-terminal, its telnet server in front, passes that
// terminal as the handle: it is the caller's line, neither the local screen nor a telnet stream.
TEST_F(DropFiles, ADoor32SysHandleThatIsTheDoorsOwnTerminalGetsOnlyTheGame) {
  config("door32.sys");
  testing_pc::write_file("door32.sys", door32_sys(2, 0));
  PtyRun& bbs = sysop;
  ASSERT_TRUE(e2e::pty_start(bbs, {"game.cfg"}, dir));
  ASSERT_TRUE(e2e::pty_wait_screen(bbs, "PRESS ANY KEY TO START", 60000))
      << e2e::pty_screen_text(bbs.screen);
  EXPECT_EQ(bbs.output.find("\x1b[?1049h"), std::string::npos) << "the local screen's paint";
  EXPECT_EQ(bbs.output.find("ALT-H=Help"), std::string::npos) << "the sysop's status line";
  EXPECT_EQ(bbs.output.find('\xff'), std::string::npos) << "telnet on a terminal";
  e2e::pty_send(bbs, " ");
  ASSERT_TRUE(e2e::pty_wait_screen(bbs, "ENTER ROW LETTER", 5000));
  e2e::pty_send(bbs, "q");
  EXPECT_TRUE(e2e::pty_wait_screen(bbs, "Returning to system, Please wait...", 15000))
      << e2e::pty_screen_text(bbs.screen);
  ASSERT_TRUE(e2e::pty_wait_exit(bbs, 15000));
  EXPECT_EQ(bbs.exit_code, 0);
}

// The board closes its pseudo-terminal when the caller leaves: that is the caller's carrier lost,
// not the sysop's terminal going away.
TEST_F(DropFiles, TheHangUpOfADoor32SysHandleThatIsTheDoorsOwnTerminalIsTheCarrierLost) {
  config("door32.sys");
  testing_pc::write_file("door32.sys", door32_sys(2, 0));
  const std::string log = dir + "/run.log";
  PtyRun& bbs = sysop;
  ASSERT_TRUE(e2e::pty_start(bbs, {"game.cfg"}, dir, {"ZIDIVOZO_LOG=" + log}));
  ASSERT_TRUE(e2e::pty_wait_screen(bbs, "p r e s e n t s", 10000))
      << e2e::pty_screen_text(bbs.screen);
  close(bbs.master);
  bbs.master = -1;
  ASSERT_TRUE(e2e::pty_wait_exit(bbs, 20000));
  EXPECT_EQ(bbs.exit_code, 1);
  const std::string logged = testing_pc::read_file(log);
  EXPECT_NE(logged.find("end, exit code 1: the caller's carrier was lost"), std::string::npos)
      << logged;
  EXPECT_FALSE(testing_pc::file_exists(dir + "/doorbusy.fil"));
}

// The descriptor changes from call to call: door32 names it, with the options of a wire.
TEST_F(DropFiles, ADoor32SysSocketNamedDoor32WithUtf8GivesAUtf8CallerTheBoxes) {
  caller_on_socket_pair();
  config("door32.sys");
  testing_pc::write_file("door32.sys", door32_sys(2, door_end));
  ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir, {"ZIDIVOZO_COM1=door32,utf8"}));
  hand_over_door_end();
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "p r e s e n t s", 10000, &sysop))
      << e2e::pty_screen_text(sysop.screen);
  EXPECT_EQ(caller.received.rfind("\xff\xfb\x01", 0), 0u) << "telnet, as comm type 2 says";
  const std::string corner = "\xe2\x95\x94";  // U+2554, the title's box corner in UTF-8
  for (int64_t end = e2e::now_ms() + 15000;
       caller.received.find(corner) == std::string::npos && e2e::now_ms() < end;)
    e2e::caller_wait_bytes(caller, std::string::npos, 100, &sysop);
  EXPECT_NE(caller.received.find(corner), std::string::npos) << e2e::pty_screen_text(caller.screen);
  EXPECT_EQ(caller.received.find("\xc9"), std::string::npos) << "a code page 437 box corner";
  caller_plays_and_quits();
}

TEST_F(DropFiles, ARemoteCallerServedFromADoorSysWithLfLineEnds) {
  caller_on_socket_pair();
  config("DOOR.SYS");
  testing_pc::write_file("DOOR.SYS", lf_door_sys());
  ASSERT_TRUE(
      e2e::pty_start(sysop, {"game.cfg"}, dir, {"ZIDIVOZO_COM1=fd:" + std::to_string(door_end)}));
  hand_over_door_end();
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "p r e s e n t s", 10000, &sysop))
      << e2e::pty_screen_text(sysop.screen);
  expect_status_line("2 (38400) Anna Example - Springfield, USA", "Sec=50");
  caller_plays_and_quits();
}

// Node folders on Linux lie deeper than the 59 characters DOS kept of the path, and may be named
// like another drop file.
TEST_F(DropFiles, ADropFileDeepInTheBoardsFoldersIsFoundAndKnownByItsOwnName) {
  const std::string path = dir + "/srv/bbs/pcboard/nodes/node2/doors/zidivozo/drop/door.sys";
  ASSERT_GT(path.size(), 59u);
  config(path);
  testing_pc::write_file(
      path, testing_pc::read_file(std::string(ZIDIVOZO_SOURCE_DIR) + "/examples/DOOR.SYS"));
  ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir));
  ASSERT_TRUE(e2e::pty_wait_screen(sysop, "p r e s e n t s", 10000))
      << e2e::pty_screen_text(sysop.screen) << sysop.output;
  expect_status_line("(Local) SYSOP", "Sec=");
  kill(sysop.pid, SIGTERM);
  ASSERT_TRUE(e2e::pty_wait_exit(sysop, 10000));
  EXPECT_EQ(sysop.exit_code, 1);
}

}  // namespace
