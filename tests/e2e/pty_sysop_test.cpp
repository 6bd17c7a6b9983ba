// The sysop's console of the whole program: the status line in a terminal, the sysop keys as a
// terminal sends them (chat, shell, exit), a headless node watched and worked from two attached
// consoles, and DOS standard output into a pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "pty_harness.h"
#include "sample_door_test.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using e2e::PtyRun;

constexpr char kF5[] = "\x1b[15~";
constexpr char kF8[] = "\x1b[19~";
constexpr char kF10[] = "\x1b[21~";

struct PtySysop : e2e::SampleDoorTest {
  // A small program for the sysop's shell.
  std::string program(const std::string& name, const std::string& script) {
    std::string path = dir + "/" + name;
    testing_pc::write_file(path, "#!/bin/sh\n" + script);
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  static std::string row(const PtyRun& r, int n) { return e2e::pty_screen_row(r.screen, n); }
};

// The caller page of the sample DOOR.SYS: node 1, a local run of user 1, the time at column 69.
void expect_caller_page(const PtyRun& run) {
  std::string row24 = e2e::pty_screen_row(run.screen, 24);
  std::string row25 = e2e::pty_screen_row(run.screen, 25);
  EXPECT_EQ(row24.substr(0, 34), "1 (Local) SYSOP - Springfield, ST ") << row24;
  EXPECT_TRUE(std::regex_match(row24.substr(68, 12), std::regex("\\d\\d:\\d\\d \\d\\d:\\d\\d ")))
      << row24;
  EXPECT_TRUE(std::regex_match(row25.substr(0, 18), std::regex("\\d\\d/\\d\\d/\\d\\d  Sec=110 ")))
      << row25;
  EXPECT_EQ(row25.substr(45, 10), "ALT-H=Help") << row25;
  EXPECT_EQ(row25.substr(71, 9), "ZIDIVOZO ") << row25;
}

TEST_F(PtySysop, StatusLineChatShellAndExitInATerminal) {
  std::string shell = program("small.sh", "echo SMALL PROGRAM RAN\n");
  ASSERT_TRUE(e2e::pty_start(run, {"game.cfg"}, dir, {"COMSPEC=" + shell}));
  ASSERT_TRUE(e2e::pty_wait_screen(run, "ALT-H=Help", 10000)) << e2e::pty_screen_text(run.screen);
  expect_caller_page(run);
  // The presents and title screens take 15 seconds of the door's clock.
  ASSERT_TRUE(e2e::pty_wait_screen(run, "PRESS ANY KEY TO START", 60000))
      << e2e::pty_screen_text(run.screen);

  // F10: a chat, the sysop's keys echoed, Esc (alone, after its wait) ends it.
  e2e::pty_send(run, kF10);
  ASSERT_TRUE(e2e::pty_wait_screen(run, "Press (ESC) to end chat mode. Sysop chat active.", 5000))
      << e2e::pty_screen_text(run.screen);
  e2e::pty_send(run, "hello\r");
  EXPECT_TRUE(e2e::pty_wait_screen(run, "hello", 5000)) << e2e::pty_screen_text(run.screen);
  e2e::pty_send(run, "\x1b");
  ASSERT_TRUE(e2e::pty_wait_screen(run, "Sysop chat ended.", 5000))
      << e2e::pty_screen_text(run.screen);

  // F5: the program named by COMSPEC has the terminal, then the game's screen comes back whole.
  e2e::pty_send(run, kF5);
  ASSERT_TRUE(e2e::pty_read_until(run, "SMALL PROGRAM RAN", 10000)) << run.output;
  ASSERT_TRUE(e2e::pty_wait_screen(run, "Sysop has returned. Thanks for waiting.", 10000))
      << e2e::pty_screen_text(run.screen);
  EXPECT_TRUE(run.screen.alternate);
  EXPECT_NE(e2e::pty_screen_text(run.screen).find("Sysop has exited to DOS, please standby ..."),
            std::string::npos)
      << e2e::pty_screen_text(run.screen);
  EXPECT_TRUE(e2e::pty_wait_screen(run, "ZIDIVOZO ", 5000));
  expect_caller_page(run);

  // F8: the run ends for the sysop, with its message, exit code 1 and the busy lock gone.
  e2e::pty_send(run, kF8);
  ASSERT_TRUE(e2e::pty_wait_exit(run, 10000));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("Sysop has requested your return to the board..."), std::string::npos)
      << e2e::pty_screen_text(run.screen);
  EXPECT_FALSE(exists("doorbusy.fil"));
  EXPECT_TRUE(e2e::pty_same_modes(run.modes_at_start, e2e::pty_modes(run)));
}

// The sysop's shell in the sysop's terminal: its errors are written there, whatever the BBS does
// with the door's standard error, and a job it started in a process group of its own that
// ignores the hang-up ends with the run.
TEST_F(PtySysop, TheShellsErrorsShowInItsTerminalAndItsJobsEndWithTheRun) {
  const std::string shell = dir + "/shell.sh";
  testing_pc::write_file(shell,
                         "#!/usr/bin/env bash\nset -m\nls '" + dir + "/no such file'\n"
                         "(trap '' HUP; exec sleep 1000) &\necho $! > job.pid\n"
                         "echo SHELL UP\nwait\n");
  fs::permissions(shell, fs::perms::owner_all);
  ASSERT_TRUE(e2e::pty_start_command(
      run, {"/bin/sh", "-c", std::string("exec ") + ZIDIVOZO_BINARY + " game.cfg 2>door.err"}, dir,
      {"COMSPEC=" + shell}));
  ASSERT_TRUE(e2e::pty_wait_screen(run, "PRESS ANY KEY TO START", 60000))
      << e2e::pty_screen_text(run.screen);
  e2e::pty_send(run, kF5);
  ASSERT_TRUE(e2e::pty_read_until(run, "SHELL UP", 10000)) << run.output;
  EXPECT_NE(run.output.find("no such file': No such file or directory"), std::string::npos)
      << run.output;

  kill(run.pid, SIGTERM);
  ASSERT_TRUE(e2e::pty_wait_exit(run, 10000));
  EXPECT_EQ(run.exit_code, 1);
  const std::string job = "/proc/" + testing_pc::read_file(dir + "/job.pid");
  const std::string job_stat = job.substr(0, job.size() - 1) + "/stat";
  // Gone, or dead and waiting for whoever adopted it to take its exit.
  auto gone_now = [&] {
    const std::string stat = testing_pc::read_file(job_stat);
    const size_t paren = stat.rfind(')');
    return paren == std::string::npos || stat.substr(paren + 2, 1) == "Z";
  };
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i, usleep(10'000)) gone = gone_now();
  EXPECT_TRUE(gone) << "the shell's job " << job_stat << " still runs";
  if (!gone) kill(std::stoi(testing_pc::read_file(dir + "/job.pid")), SIGKILL);
  EXPECT_EQ(testing_pc::read_file(dir + "/door.err").find("no such file"), std::string::npos);
}

TEST_F(PtySysop, NoArgumentWithStandardOutputAPipeOrAFile) {
  for (std::string to : {"", " > out.txt"}) {
    SCOPED_TRACE(to.empty() ? "pipe" : "file");
    std::string command =
        "cd '" + dir + "' && exec env -u ZIDIVOZO_DISPLAY " + ZIDIVOZO_BINARY + " < /dev/null" + to;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int status = pclose(p);
    if (!to.empty()) out = testing_pc::read_file(fs::path(dir) / "out.txt");
    EXPECT_EQ(out, "Command line argument required.  Refer to door documentation!\r\n");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
  }
}

// Reads both consoles until each shows the text.
bool both_show(PtyRun& a, PtyRun& b, const std::string& text, int timeout_ms = 5000) {
  return e2e::pty_wait_screen(a, text, timeout_ms) && e2e::pty_wait_screen(b, text, timeout_ms);
}

// The first 25 rows of 80 columns: what a console shows of the node's screen.
std::string node_screen(const PtyRun& r) {
  std::string s;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) s += r.screen.cells[row][col];
    s += "\n";
  }
  return s;
}

TEST_F(PtySysop, HeadlessNodeWatchedAndWorkedFromTwoConsoles) {
  std::string socket = dir + "/node.sock";
  std::string shell = program("shell.sh",
                              "echo SHELL ON A TERMINAL: $(tty) OF TYPE [$TERM]\nread line\n"
                              "echo GOT $line\n");
  // A node a BBS started without a terminal of its own.
  ASSERT_TRUE(e2e::pty_start(run, {"game.cfg"}, dir,
                             {"ZIDIVOZO_DISPLAY=unix:" + socket, "COMSPEC=" + shell, "TERM=dumb"}));
  for (int i = 0; i < 100 && !exists("node.sock"); ++i) e2e::pty_read_until(run, "-", 50);
  ASSERT_TRUE(exists("node.sock"));
  struct stat st {};
  ASSERT_EQ(lstat(socket.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the owner's only";

  // The second console (of TERM xterm) attaches once the first shows the screen, so that the
  // node has met them in this order.
  PtyRun a, b;
  ASSERT_TRUE(e2e::pty_start(a, {"--attach", socket}, dir, {"TERM=xterm-256color"}));
  ASSERT_TRUE(e2e::pty_wait_screen(a, "ALT-H=Help", 10000)) << e2e::pty_screen_text(a.screen);
  ASSERT_TRUE(e2e::pty_start(b, {"--attach", socket}, dir, {}, 30, 100));
  ASSERT_TRUE(both_show(a, b, "PRESS ANY KEY TO START", 60000)) << e2e::pty_screen_text(b.screen);

  // A move from one console; both follow the board.
  e2e::pty_send(a, "x");
  ASSERT_TRUE(both_show(a, b, "ENTER ROW LETTER")) << e2e::pty_screen_text(b.screen);
  e2e::pty_send(a, "B3");
  ASSERT_TRUE(both_show(a, b, "COLUMN: 3")) << e2e::pty_screen_text(b.screen);
  e2e::pty_send(a, "?");
  ASSERT_TRUE(both_show(a, b, "B ║   ║   ║ ? ║")) << e2e::pty_screen_text(b.screen);
  for (int i = 0; i < 50 && node_screen(a) != node_screen(b); ++i) {
    e2e::pty_read_until(a, "\x01", 20);
    e2e::pty_read_until(b, "\x01", 20);
  }
  EXPECT_EQ(node_screen(a), node_screen(b));

  // F5 over an attached console: the shell runs on a terminal of its own, relayed to it, of the
  // type of the console that pressed it, whichever came first or last.
  e2e::pty_send(a, kF5);
  ASSERT_TRUE(e2e::pty_read_until(a, "SHELL ON A TERMINAL: /dev/pts/", 10000)) << a.output;
  ASSERT_TRUE(e2e::pty_read_until(a, "OF TYPE [xterm-256color]", 10000)) << a.output;
  e2e::pty_send(a, "typed\r");
  ASSERT_TRUE(e2e::pty_read_until(a, "GOT typed", 10000)) << a.output;
  ASSERT_TRUE(both_show(a, b, "Sysop has returned. Thanks for waiting.", 10000))
      << e2e::pty_screen_text(a.screen);
  EXPECT_TRUE(a.screen.alternate);
  e2e::pty_drain(b);
  b.output.clear();
  e2e::pty_send(b, kF5);
  ASSERT_TRUE(e2e::pty_read_until(b, "OF TYPE [xterm]", 10000)) << b.output;
  e2e::pty_send(b, "again\r");
  ASSERT_TRUE(e2e::pty_read_until(b, "GOT again", 10000)) << b.output;
  ASSERT_TRUE(e2e::pty_wait_screen(b, "ENTER ROW LETTER", 10000)) << e2e::pty_screen_text(b.screen);

  // Ctrl-] detaches one console; the node runs on.
  e2e::pty_send(b, "\x1d");
  ASSERT_TRUE(e2e::pty_wait_exit(b, 5000));
  EXPECT_EQ(b.exit_code, 0);
  // On a cleared screen: the shell's output relayed to the normal screen is gone.
  EXPECT_EQ(row(b, 1).rfind("Detached from " + socket + "; the node runs on.", 0), 0u)
      << e2e::pty_screen_text(b.screen);
  EXPECT_EQ(e2e::pty_screen_text(b.screen).find("SHELL ON A TERMINAL"), std::string::npos)
      << e2e::pty_screen_text(b.screen);
  EXPECT_TRUE(e2e::pty_same_modes(b.modes_at_start, e2e::pty_modes(b)));

  // F8 from the other ends the run: the console says so, the socket is gone.
  e2e::pty_send(a, kF8);
  ASSERT_TRUE(e2e::pty_wait_exit(run, 10000));
  EXPECT_EQ(run.exit_code, 1);
  ASSERT_TRUE(e2e::pty_wait_exit(a, 5000));
  EXPECT_EQ(a.exit_code, 0);
  EXPECT_NE(a.output.find("Sysop has requested your return to the board..."), std::string::npos);
  EXPECT_NE(a.output.find("has ended its run"), std::string::npos);
  EXPECT_TRUE(e2e::pty_same_modes(a.modes_at_start, e2e::pty_modes(a)));
  EXPECT_FALSE(exists("node.sock"));
  EXPECT_FALSE(exists("doorbusy.fil"));
  EXPECT_EQ(run.output.find("\x1b"), std::string::npos) << "no screen on the node's own terminal";
  e2e::pty_close(a);
  e2e::pty_close(b);
}

// The sysop's shell on a headless node is no one console's: a console that attaches while it
// runs sees it and types in it, and when every console has gone (one detached, one killed), the
// shell waits for the next, who sees it at once.
TEST_F(PtySysop, HeadlessShellIsSeenByEveryConsoleThatComes) {
  std::string socket = dir + "/node.sock";
  std::string shell = program("shell.sh",
                              "echo SHELL READY\nread line\necho GOT [$line]\n"
                              "read line\necho GOT [$line]\n");
  ASSERT_TRUE(e2e::pty_start(run, {"game.cfg"}, dir,
                             {"ZIDIVOZO_DISPLAY=unix:" + socket, "COMSPEC=" + shell}));
  for (int i = 0; i < 100 && !exists("node.sock"); ++i) e2e::pty_read_until(run, "-", 50);
  ASSERT_TRUE(exists("node.sock"));
  PtyRun a, b, c;
  ASSERT_TRUE(e2e::pty_start(a, {"--attach", socket}, dir));
  ASSERT_TRUE(e2e::pty_wait_screen(a, "PRESS ANY KEY TO START", 60000))
      << e2e::pty_screen_text(a.screen);
  e2e::pty_send(a, "x");
  ASSERT_TRUE(e2e::pty_wait_screen(a, "ENTER ROW LETTER", 10000)) << e2e::pty_screen_text(a.screen);
  e2e::pty_send(a, kF5);
  ASSERT_TRUE(e2e::pty_read_until(a, "SHELL READY", 10000)) << a.output;

  ASSERT_TRUE(e2e::pty_start(b, {"--attach", socket}, dir));
  ASSERT_TRUE(e2e::pty_wait_screen(b, "SHELL READY", 5000)) << e2e::pty_screen_text(b.screen);
  e2e::pty_send(b, "first\r");
  ASSERT_TRUE(e2e::pty_read_until(b, "GOT [first]", 10000)) << b.output;
  ASSERT_TRUE(e2e::pty_read_until(a, "GOT [first]", 10000)) << a.output;

  e2e::pty_send(a, "\x1d");
  ASSERT_TRUE(e2e::pty_wait_exit(a, 5000));
  kill(b.pid, SIGKILL);
  ASSERT_TRUE(e2e::pty_wait_exit(b, 5000));

  ASSERT_TRUE(e2e::pty_start(c, {"--attach", socket}, dir));
  ASSERT_TRUE(e2e::pty_wait_screen(c, "GOT [first]", 5000)) << e2e::pty_screen_text(c.screen);
  EXPECT_TRUE(e2e::pty_wait_screen(c, "SHELL READY", 100)) << e2e::pty_screen_text(c.screen);
  e2e::pty_send(c, "second\r");
  ASSERT_TRUE(e2e::pty_read_until(c, "GOT [second]", 10000)) << c.output;
  ASSERT_TRUE(e2e::pty_wait_screen(c, "Sysop has returned. Thanks for waiting.", 10000))
      << e2e::pty_screen_text(c.screen);
  e2e::pty_send(c, kF8);
  ASSERT_TRUE(e2e::pty_wait_exit(run, 10000));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(exists("doorbusy.fil"));
  e2e::pty_close(a);
  e2e::pty_close(b);
  e2e::pty_close(c);
}

TEST_F(PtySysop, AttachNeedsATerminalOf80By25AndANode) {
  ASSERT_TRUE(e2e::pty_start(run, {"--attach", dir + "/none.sock"}, dir, {}, 24, 80));
  ASSERT_TRUE(e2e::pty_wait_exit(run, 5000));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("at least 80 x 25; this one is 80 x 24"), std::string::npos)
      << run.output;
  PtyRun second;
  ASSERT_TRUE(e2e::pty_start(second, {"--attach", dir + "/none.sock"}, dir));
  ASSERT_TRUE(e2e::pty_wait_exit(second, 5000));
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_NE(second.output.find("cannot attach to " + dir + "/none.sock"), std::string::npos)
      << second.output;
  e2e::pty_close(second);
}

}  // namespace
