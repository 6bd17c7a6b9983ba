// The sample door commands, each run as its BBS runs it: copied into the door's folder and
// started there with the caller handed over its way. The caller plays and quits.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "caller.h"
#include "pty_harness.h"
#include "shell_run.h"
#include "support/scratch_folder.h"
#include "test_modem.h"

namespace {

namespace fs = std::filesystem;
using e2e::Caller;
using e2e::PtyRun;

// How the test, as the caller, reads its screen and types.
struct CallerSide {
  std::function<bool(const std::string& text, int timeout_ms)> wait_screen;
  std::function<void(const std::string& bytes)> send;
  std::function<std::string()> screen;
};

struct DoorCommand : ::testing::Test {
  testing_pc::ScratchFolder folder;
  std::string dir = folder.path();
  PtyRun sysop;  // the terminal the BBS starts the command on

  void SetUp() override {
    testing_pc::copy_example("game.cfg", dir + "/game.cfg");
    // A remote caller on COM1 at 38400 bps.
    testing_pc::copy_example("DOOR-COM1.SYS", dir + "/DOOR.SYS");
  }
  void TearDown() override { e2e::pty_close(sysop); }

  // The script, copied into the door's folder as a sysop installs it.
  std::string script(const std::string& name) {
    testing_pc::copy_example(name, dir + "/" + name);
    return dir + "/" + name;
  }
  // The BBS finds the program on its path, as zidivozo: the door these tests run, in a folder
  // of the BBS's own.
  std::vector<std::string> environment(std::vector<std::string> more = {}) {
    const std::string programs = dir + "/bbs-bin";
    fs::create_directories(programs);
    if (!fs::exists(programs + "/zidivozo"))
      fs::create_symlink(ZIDIVOZO_BINARY, programs + "/zidivozo");
    const char* path = getenv("PATH");
    more.push_back("PATH=" + programs + ":" + (path ? path : "/usr/bin:/bin"));
    return more;
  }

  // The game from its first key to the farewell, and a normal end.
  void plays_and_quits(const CallerSide& caller) {
    ASSERT_TRUE(caller.wait_screen("PRESS ANY KEY TO START", 60000)) << caller.screen();
    caller.send(" ");
    ASSERT_TRUE(caller.wait_screen("ENTER ROW LETTER", 5000)) << caller.screen();
    caller.send("q");
    ASSERT_TRUE(caller.wait_screen("Thanks for playing", 5000)) << caller.screen();
    ASSERT_TRUE(e2e::pty_wait_exit(sysop, 15000));
    EXPECT_EQ(sysop.exit_code, 0);
    EXPECT_FALSE(testing_pc::file_exists(dir + "/doorbusy.fil"));
  }

  // door-stdio.sh started on the terminal, as a native door: the caller's telnet stream comes
  // through the terminal as it is.
  void plays_on_standard_io(const std::string& command, const std::vector<std::string>& env) {
    PtyRun& bbs = sysop;
    ASSERT_TRUE(e2e::pty_start_command(bbs, {command}, dir, env));
    // The door asks the client to go to character mode; the client agrees.
    ASSERT_TRUE(e2e::pty_read_until(bbs, "\xff\xfb\x01", 10000)) << bbs.output;
    e2e::pty_send(bbs, e2e::kTelnetClientAnswers);
    plays_and_quits(
        {[&](const std::string& text, int ms) { return e2e::pty_wait_screen(bbs, text, ms); },
         [&](const std::string& bytes) { e2e::pty_send(bbs, bytes); },
         [&] { return e2e::pty_screen_text(bbs.screen); }});
  }

  CallerSide on_socket(Caller& c) {
    return {[&](const std::string& text, int ms) {
              return e2e::caller_wait_screen(c, text, ms, &sysop);
            },
            [&](const std::string& bytes) { e2e::caller_send(c, bytes); },
            [&] { return e2e::pty_screen_text(c.screen); }};
  }
};

TEST_F(DoorCommand, StandardIoOnAPseudoTerminalWithTelnet) {
  plays_on_standard_io(script("door-stdio.sh"), environment());
}

// Installed, and copied into the door's folder as its opening comment says, a door command runs
// under a BBS whose PATH holds no games folder (root's, a service's), and keeps a run log beside
// the door. On real time: what is installed is the door's own binary, which knows no other.
TEST_F(DoorCommand, AnInstalledCopyRunsWhateverThePathAndKeepsALog) {
  const std::string usr = dir + "/usr";
  e2e::ShellOutput install = e2e::shell(
      "'" ZIDIVOZO_CMAKE "' --install '" ZIDIVOZO_BUILD_DIR "' --prefix '" + usr + "' 2>&1");
  ASSERT_EQ(install.status, 0) << install.text;
  e2e::ShellOutput copy =
      e2e::shell("install -m 0755 '" + usr + "/share/doc/zidivozo/examples/door-stdio.sh' '" + dir +
                 "/' 2>&1");
  ASSERT_EQ(copy.status, 0) << copy.text;
  plays_on_standard_io(dir + "/door-stdio.sh", {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"});
  const std::string log = testing_pc::read_file(dir + "/zidivozo.log");
  EXPECT_NE(log.find(" start: zidivozo game.cfg in " + dir + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" end, exit code 0: "), std::string::npos) << log;
}

// Two nodes laid out as the door commands say, a folder each with the table linked: their two
// callers play at once, each node holding a busy lock of its own.
TEST_F(DoorCommand, TwoNodesInFoldersOfTheirOwnPlayAtOnce) {
  PtyRun node2;
  PtyRun* nodes[] = {&sysop, &node2};
  std::string folders[2];
  for (int n = 0; n < 2; ++n) {
    folders[n] = dir + "/node" + std::to_string(n + 1);
    fs::create_directories(folders[n]);
    testing_pc::copy_example("game.cfg", folders[n] + "/game.cfg");
    testing_pc::copy_example("DOOR-COM1.SYS", folders[n] + "/DOOR.SYS");
    testing_pc::copy_example("door-stdio.sh", folders[n] + "/door-stdio.sh");
    ASSERT_EQ(symlink("../roravoro.scr", (folders[n] + "/roravoro.scr").c_str()), 0);
    ASSERT_TRUE(e2e::pty_start_command(*nodes[n], {folders[n] + "/door-stdio.sh"}, folders[n],
                                       environment()));
  }
  // Both screens are read in turn, so that neither node waits on output nobody takes.
  auto both_show = [&](const std::string& text, int timeout_ms) {
    bool shown[2] = {false, false};
    for (int64_t end = e2e::now_ms() + timeout_ms; !(shown[0] && shown[1]);) {
      if (e2e::now_ms() > end) return false;
      for (int n = 0; n < 2; ++n) shown[n] = shown[n] || e2e::pty_wait_screen(*nodes[n], text, 50);
    }
    return true;
  };
  for (PtyRun* node : nodes) {
    ASSERT_TRUE(e2e::pty_read_until(*node, "\xff\xfb\x01", 10000)) << node->output;
    e2e::pty_send(*node, e2e::kTelnetClientAnswers);
  }
  ASSERT_TRUE(both_show("PRESS ANY KEY TO START", 60000))
      << e2e::pty_screen_text(sysop.screen) << e2e::pty_screen_text(node2.screen);
  for (int n = 0; n < 2; ++n) EXPECT_TRUE(testing_pc::file_exists(folders[n] + "/doorbusy.fil"));
  for (PtyRun* node : nodes) e2e::pty_send(*node, " ");
  ASSERT_TRUE(both_show("ENTER ROW LETTER", 5000));
  for (PtyRun* node : nodes) e2e::pty_send(*node, "q");
  ASSERT_TRUE(both_show("Thanks for playing", 5000));
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(e2e::pty_wait_exit(*nodes[n], 15000));
    EXPECT_EQ(nodes[n]->exit_code, 0);
    EXPECT_FALSE(testing_pc::file_exists(folders[n] + "/doorbusy.fil"));
  }
  e2e::pty_close(node2);
}

// The BBS listens on a local port, starts the command with it and joins the door's connection
// to its caller; the door's end closed at the end hands the caller back.
TEST_F(DoorCommand, ASocketToConnectBackTo) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);

  ASSERT_TRUE(e2e::pty_start_command(
      sysop, {script("door-tcp.sh"), std::to_string(ntohs(a.sin_port))}, dir, environment()));
  Caller caller;
  e2e::pty_screen_reset(caller.screen, 25, 80);
  pollfd p{listener, POLLIN, 0};
  for (int i = 0; i < 200 && poll(&p, 1, 50) == 0; ++i) e2e::pty_drain(sysop);
  caller.fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  ASSERT_GE(caller.fd, 0) << "the door did not connect";
  e2e::caller_send(caller, e2e::kTelnetClientAnswers);
  plays_and_quits(on_socket(caller));
  EXPECT_TRUE(e2e::caller_wait_closed(caller, 5000, &sysop));
  e2e::caller_hang_up(caller);
}

// The BBS writes DOOR32.SYS with the caller's socket as its handle and starts the command with
// that socket open; a COM1 wire left in the environment is not the caller's, but door32 with
// options names that socket (for a UTF-8 caller, the board's boxes in UTF-8).
TEST_F(DoorCommand, AnInheritedSocketThatDoor32SysNames) {
  for (const auto& [com1, utf8] : std::vector<std::pair<std::string, bool>>{
           {"/dev/no-such-modem", false}, {"door32,utf8", true}}) {
    SCOPED_TRACE(com1);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    Caller caller;
    caller.fd = fds[0];
    fcntl(caller.fd, F_SETFD, FD_CLOEXEC);
    e2e::pty_screen_reset(caller.screen, 25, 80);
    testing_pc::write_file(dir + "/game.cfg",
                           "ZIDIVOZO!\r\ndoor32.sys\r\nTEST BBS\r\nTHE SYSOP\r\n");
    testing_pc::write_file(dir + "/door32.sys", "2\n" + std::to_string(fds[1]) +
                                                    "\n38400\nTest BBS 1.0\n1\nA Caller\ncaller\n"
                                                    "100\n60\n1\n1\n");
    ASSERT_TRUE(e2e::pty_start_command(sysop, {script("door-door32.sh")}, dir,
                                       environment({"ZIDIVOZO_COM1=" + com1})));
    close(fds[1]);  // the door's now
    e2e::caller_send(caller, e2e::kTelnetClientAnswers);
    plays_and_quits(on_socket(caller));
    EXPECT_EQ(caller.received.find("\xe2\x95\x94") != std::string::npos, utf8);  // U+2554
    EXPECT_EQ(caller.received.find('\xc9') != std::string::npos, !utf8);  // its code page 437 byte
    e2e::caller_hang_up(caller);
    e2e::pty_close(sysop);
    sysop = PtyRun{};
  }
}

// The BBS answered the call on a serial device with a modem and starts the command on the
// sysop's terminal, naming the device.
TEST_F(DoorCommand, ASerialDeviceWithAModem) {
  e2e::TestModem modem(dir);
  ASSERT_TRUE(modem.ready());
  ASSERT_TRUE(e2e::pty_start_command(sysop, {script("door-serial.sh"), modem.device()}, dir,
                                     environment(modem.environment())));
  plays_and_quits(
      {[&](const std::string& text, int ms) {
         return e2e::modem_wait(
             sysop, modem,
             [&] { return e2e::pty_screen_text(modem.screen).find(text) != std::string::npos; },
             ms);
       },
       [&](const std::string& bytes) { modem.send(bytes); },
       [&] { return e2e::pty_screen_text(modem.screen); }});
}

}  // namespace
