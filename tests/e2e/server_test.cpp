// The door server as a sysop runs it and boards call it, on loopback: each client's form of the
// rlogin handshake plays a game, refused callers take no node, the nodes are freed however their
// doors end, and SIGTERM ends every door before the server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "caller.h"
#include "door_server.h"
#include "pty_harness.h"
#include "server/node_files.h"
#include "server/server_config.h"
#include "shell_run.h"
#include "support/scratch_folder.h"

namespace {

using e2e::Caller;
using e2e::DoorServer;

const std::string kBoards = R"(
[[board]]
tag = "AB"
name = "Alpha Board"
password = "s3cret"
from = ["127.0.0.1"]
security = 50

[[board]]
tag = "CD"
name = "Charlie Delta"
from = ["127.0.0.1"]
)";

// The board a caller came from, as the door's screens spell it out.
const char* kAlphaPresents = "A l p h a   B o a r d";

pid_t door_pid(const DoorServer& s, int node) {
  return std::atoi(e2e::node_file(s, node, "node.who").c_str());
}

// A server of one node, which Ada of [CD] has taken: she is at the presents screen.
void one_node_taken_by_ada(DoorServer& s, Caller& ada) {
  e2e::server_configure(s, "nodes = 1", kBoards);
  ASSERT_TRUE(e2e::server_start(s));
  ASSERT_TRUE(e2e::rlogin_call(s, ada, e2e::rlogin_bytes("", "[CD]Ada", "ansi")));
  ASSERT_TRUE(e2e::caller_wait_screen(ada, "p r e s e n t s", 20000));
}

TEST(DoorServer, EveryClientFormPlaysAGameAndQuits) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 5", kBoards);
  ASSERT_TRUE(e2e::server_start(s)) << e2e::server_log(s);
  struct Form {
    const char* what;
    std::string bytes;
    const char* presents;
  } forms[] = {
      {"password, alias, xtrn=CODE", e2e::rlogin_bytes("s3cret", "Ada", "xtrn=zidivozo"),
       kAlphaPresents},
      {"[TAG]name twice", e2e::rlogin_bytes("[CD]Bo", "[CD]Bo", "ansi"),
       "C h a r l i e   D e l t a"},
      {"the client user empty", e2e::rlogin_bytes("", "[CD]Cy", "xtrn=zidivozo"),
       "C h a r l i e   D e l t a"},
      {"the name first", e2e::rlogin_bytes("[AB]Di", "s3cret", "ansi"), nullptr},
      {"the local login, the password in the brackets",
       e2e::rlogin_bytes("root", "[AB:s3cret]Ed", "xterm/38400"), nullptr},
  };
  // All at once, each on a node of its own.
  std::vector<std::unique_ptr<Caller>> callers;
  for (const Form& f : forms) {
    callers.push_back(std::make_unique<Caller>());
    ASSERT_TRUE(e2e::rlogin_call(s, *callers.back(), f.bytes)) << f.what;
  }
  for (size_t i = 0; i < callers.size(); ++i) {
    Caller& c = *callers[i];
    ASSERT_TRUE(e2e::caller_wait_bytes(c, 1, 5000)) << forms[i].what << e2e::server_log(s);
    EXPECT_EQ(c.received[0], '\0') << forms[i].what;
    const char* board = forms[i].presents ? forms[i].presents : kAlphaPresents;
    EXPECT_TRUE(e2e::caller_wait_screen(c, board, 20000)) << forms[i].what;
  }
  for (size_t i = 0; i < callers.size(); ++i) {
    std::string why;
    EXPECT_TRUE(e2e::start_and_quit(*callers[i], why)) << forms[i].what << ": " << why;
  }
  for (size_t i = 0; i < callers.size(); ++i)
    EXPECT_TRUE(e2e::caller_wait_closed(*callers[i], 30000)) << forms[i].what;
  EXPECT_TRUE(e2e::server_log_wait(s, "the door ended, exit code 0 (a normal end)", 20000,
                                   static_cast<int>(callers.size())))
      << e2e::server_log(s);
  for (int node = 1; node <= static_cast<int>(callers.size()); ++node) {
    EXPECT_EQ(e2e::node_file(s, node, "node.who"), "") << node;
    EXPECT_EQ(e2e::node_file(s, node, "doorbusy.fil"), "") << node;
  }
  ASSERT_TRUE(e2e::server_stop(s, 10000));
  EXPECT_EQ(s.exit_code, 0);
}

// What a board sends never writes a line of its own in the drop file, and two boards' callers of
// one name are two players.
TEST(DoorServer, TheDropFileHoldsTheTaggedNameAndTheBoardsLevel) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 2\nminutes = 25", kBoards);
  ASSERT_TRUE(e2e::server_start(s));
  Caller ab, cd;
  ASSERT_TRUE(e2e::rlogin_call(s, ab, e2e::rlogin_bytes("s3cret", "[AB]Ada\r\nSYSOP", "ansi")));
  ASSERT_TRUE(e2e::caller_wait_screen(ab, kAlphaPresents, 20000));
  ASSERT_TRUE(e2e::rlogin_call(s, cd, e2e::rlogin_bytes("", "[CD]Ada", "ansi")));
  ASSERT_TRUE(e2e::caller_wait_screen(cd, "p r e s e n t s", 20000));
  EXPECT_EQ(e2e::node_file(s, 1, "DOOR32.SYS"),
            "2\r\n3\r\n38400\r\nZIDIVOZO! door server\r\n0\r\nAdaSYSOP [AB]\r\nAdaSYSOP [AB]\r\n"
            "50\r\n25\r\n1\r\n1\r\n");
  EXPECT_NE(e2e::node_file(s, 2, "DOOR32.SYS").find("\r\nAda [CD]\r\nAda [CD]\r\n10\r\n"),
            std::string::npos);
  EXPECT_EQ(e2e::node_file(s, 1, "game.cfg"),
            "ZIDIVOZO! The bomb deduction game\r\nDOOR32.SYS\r\nAlpha Board\r\nSysop\r\n");
  char link[64] = "";
  ASSERT_GT(readlink((s.folder + "/node2/roravoro.scr").c_str(), link, sizeof link), 0);
  EXPECT_STREQ(link, "../roravoro.scr");
  struct stat st {};
  ASSERT_EQ(stat((s.folder + "/node1").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const e2e::ShellOutput who =
      e2e::shell(std::string("'") + ZIDIVOZO_BINARY + "' --who '" + s.conf + "'");
  EXPECT_EQ(who.status, 0);
  EXPECT_NE(who.text.find("1     AdaSYSOP [AB]             AB       127.0.0.1"), std::string::npos)
      << who.text;
  EXPECT_NE(who.text.find("2     Ada [CD]                  CD       127.0.0.1"), std::string::npos)
      << who.text;
}

// Ada of [AB] wins, Ada of [CD] destroys seven bombs: the one table holds them as two players.
// On real time: the marks are chosen for the wall clock's second the start prompt came in, the
// second the door seeds its bombs with.
TEST(DoorServer, TwoBoardsAdaAreTwoRowsOfTheTable) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 3", kBoards);
  ASSERT_TRUE(e2e::server_start(s, {e2e::kRealClock}));
  Caller ab, cd;
  std::string why;
  ASSERT_TRUE(e2e::call_and_blast(s, ab, e2e::rlogin_bytes("s3cret", "[AB]Ada", "ansi"), 8, why))
      << why;
  ASSERT_TRUE(e2e::call_and_blast(s, cd, e2e::rlogin_bytes("", "[CD]Ada", "ansi"), 7, why)) << why;
  caller_hang_up(ab);
  caller_hang_up(cd);
  const e2e::ShellOutput table = e2e::shell(std::string("'") + ZIDIVOZO_BINARY +
                                            "' --scores json '" + s.folder + "/roravoro.scr'");
  EXPECT_EQ(table.status, 0) << table.text;
  EXPECT_NE(table.text.find("{\"bombs\":7,\"name\":\"Ada [CD]\""), std::string::npos) << table.text;
  EXPECT_NE(table.text.find("{\"bombs\":8,\"name\":\"Ada [AB]\""), std::string::npos) << table.text;
}

// A refused caller hears one line and is closed; no node is taken and no file written.
TEST(DoorServer, RefusedCallersTakeNoNode) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 1", kBoards);
  ASSERT_TRUE(e2e::server_start(s));
  struct Refusal {
    const char* what;
    std::string bytes;
    std::string line;
  } refusals[] = {
      {"an unlisted board", e2e::rlogin_bytes("", "[ZZ]Ada", "ansi"),
       "\1[ZZ] is not a board of this server.\r\n"},
      {"a wrong password", e2e::rlogin_bytes("guess", "Ada", "ansi"),
       std::string(1, '\1') + "127.0.0.1 is not a board of this server.\r\n"},
      {"another door", e2e::rlogin_bytes("s3cret", "Ada", "xtrn=other"),
       "\1This server answers xtrn=zidivozo, not xtrn=other.\r\n"},
      {"a name of control bytes", e2e::rlogin_bytes("", "[CD]\r\n", "ansi"),
       "\1The board sent no caller's name.\r\n"},
  };
  for (const Refusal& r : refusals) {
    Caller c;
    ASSERT_TRUE(e2e::rlogin_call(s, c, r.bytes));
    EXPECT_TRUE(e2e::caller_wait_closed(c, 10000)) << r.what;
    EXPECT_EQ(c.received, r.line) << r.what;
  }
  // An oversized handshake, and one that never ends: closed without a word.
  Caller big, slow;
  ASSERT_TRUE(e2e::rlogin_call(s, big, std::string(1, '\0') + std::string(1100, 'x')));
  ASSERT_TRUE(e2e::rlogin_call(s, slow, std::string(1, '\0') + "ab"));
  const int64_t start = e2e::now_ms();
  EXPECT_TRUE(e2e::caller_wait_closed(big, 2000));
  EXPECT_TRUE(e2e::caller_wait_closed(slow, 8000));
  EXPECT_GE(e2e::now_ms() - start, 4500);
  EXPECT_EQ(big.received + slow.received, "");
  EXPECT_FALSE(testing_pc::file_exists(s.folder + "/node1")) << "a node was made ready";
  const std::string log = e2e::server_log(s);
  EXPECT_NE(log.find("refused 127.0.0.1: a wrong password for the board AB"), std::string::npos)
      << log;
  EXPECT_NE(log.find("closed 127.0.0.1: not an rlogin handshake within 1 KiB"), std::string::npos);
  EXPECT_NE(log.find("closed 127.0.0.1: no handshake within its time"), std::string::npos);
}

// An rlogin client's window-size message: rows, columns, x and y pixels after its marker.
const std::string kWindowSize("\xff\xffss\x00\x18\x00\x50\x00\x00\x00\x00", 12);

// Keys typed before the server's zero byte come with the handshake and are the caller's first;
// a client's window size, sent with them or later, is no key. Were the size taken as keys, its
// first byte would start the game, the "a" would pick a row and the "i" then do nothing.
TEST(DoorServer, TheKeysThatCameWithTheHandshakeAreTheFirstAndTheWindowSizeIsNone) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 1", kBoards);
  ASSERT_TRUE(e2e::server_start(s));
  Caller c;
  ASSERT_TRUE(e2e::rlogin_call(s, c, e2e::rlogin_bytes("", "[CD]Ada", "ansi") + kWindowSize + "a"));
  ASSERT_TRUE(e2e::caller_wait_screen(c, "ENTER ROW LETTER", 60000))
      << e2e::pty_screen_text(c.screen) << e2e::server_log(s);
  e2e::caller_send(c, kWindowSize + "i");
  EXPECT_TRUE(e2e::caller_wait_screen(c, "PRESS ANY KEY TO CONTINUE", 10000))
      << e2e::pty_screen_text(c.screen);
  e2e::caller_send(c, " q");
  EXPECT_TRUE(e2e::caller_wait_closed(c, 30000)) << e2e::pty_screen_text(c.screen);
  EXPECT_TRUE(e2e::server_log_wait(s, "the door ended, exit code 0 (a normal end)", 10000))
      << e2e::server_log(s);
}

TEST(DoorServer, ACallerBeyondTheNodesHearsTheyAreBusy) {
  DoorServer s;
  Caller first, second;
  ASSERT_NO_FATAL_FAILURE(one_node_taken_by_ada(s, first));
  ASSERT_TRUE(e2e::rlogin_call(s, second, e2e::rlogin_bytes("", "[CD]Bob", "ansi")));
  EXPECT_TRUE(e2e::caller_wait_closed(second, 5000));
  EXPECT_EQ(second.received, "\1All 1 nodes are busy, please call again later.\r\n");
}

// A door killed outright frees its node, and the next caller there takes its stale lock over.
TEST(DoorServer, ADoorKilledOutrightFreesItsNode) {
  DoorServer s;
  Caller first;
  ASSERT_NO_FATAL_FAILURE(one_node_taken_by_ada(s, first));
  ASSERT_GT(door_pid(s, 1), 0);
  kill(door_pid(s, 1), SIGKILL);
  EXPECT_TRUE(
      e2e::server_log_wait(s, "node 1 freed: Ada [CD], the door ended, killed by SIGKILL", 5000))
      << e2e::server_log(s);
  EXPECT_TRUE(testing_pc::file_exists(s.folder + "/node1/doorbusy.fil"));
  Caller next;
  ASSERT_TRUE(e2e::rlogin_call(s, next, e2e::rlogin_bytes("", "[CD]Bob", "ansi")));
  std::string why;
  EXPECT_TRUE(e2e::play_and_quit(next, why)) << why;
}

// SIGTERM with callers in their games: every door ends as a SIGTERM ends a door, every lock goes,
// then the server ends with exit code 0.
TEST(DoorServer, SigtermEndsEveryDoorThenTheServer) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 3", kBoards);
  ASSERT_TRUE(e2e::server_start(s));
  Caller callers[3];
  for (Caller& c : callers) {
    ASSERT_TRUE(e2e::rlogin_call(s, c, e2e::rlogin_bytes("", "[CD]Ada", "ansi")));
  }
  for (Caller& c : callers) {
    ASSERT_TRUE(e2e::caller_wait_screen(c, "PRESS ANY KEY TO START", 60000));
    e2e::caller_send(c, " ");
    ASSERT_TRUE(e2e::caller_wait_screen(c, "ENTER ROW LETTER", 10000));
  }
  ASSERT_TRUE(e2e::server_stop(s, 30000)) << e2e::server_log(s);
  EXPECT_EQ(s.exit_code, 0);
  const std::string log = e2e::server_log(s);
  for (int node = 1; node <= 3; ++node) {
    EXPECT_FALSE(
        testing_pc::file_exists(s.folder + "/node" + std::to_string(node) + "/doorbusy.fil"));
    EXPECT_FALSE(
        testing_pc::file_exists(s.folder + "/node" + std::to_string(node) + "/console.sock"));
    EXPECT_NE(log.find("node " + std::to_string(node) + " freed"), std::string::npos) << log;
  }
  EXPECT_EQ(e2e::shell("grep -c 'end, exit code 1: ended by SIGTERM' '" + s.log_path + "'").text,
            "3\n");
  for (Caller& c : callers) EXPECT_TRUE(e2e::caller_wait_closed(c, 5000));
}

// A server started again while a door of the last one still runs keeps that node taken until
// the door ends.
TEST(DoorServer, ARestartedServerKeepsARunningDoorsNode) {
  DoorServer s;
  Caller first;
  ASSERT_NO_FATAL_FAILURE(one_node_taken_by_ada(s, first));
  kill(s.pid, SIGKILL);
  waitpid(s.pid, nullptr, 0);
  s.pid = -1;

  ASSERT_TRUE(e2e::server_start(s)) << e2e::server_log(s);
  EXPECT_TRUE(e2e::server_log_wait(s, "node 1 stays taken", 100));
  Caller second;
  ASSERT_TRUE(e2e::rlogin_call(s, second, e2e::rlogin_bytes("", "[CD]Bob", "ansi")));
  EXPECT_TRUE(e2e::caller_wait_closed(second, 5000));
  EXPECT_EQ(second.received, "\1All 1 nodes are busy, please call again later.\r\n");

  std::string why;
  EXPECT_TRUE(e2e::play_and_quit(first, why)) << why;
  EXPECT_TRUE(e2e::server_log_wait(s, "its door from before this server's start ended", 10000));
  Caller third;
  ASSERT_TRUE(e2e::rlogin_call(s, third, e2e::rlogin_bytes("", "[CD]Cy", "ansi")));
  EXPECT_TRUE(e2e::caller_wait_screen(third, "p r e s e n t s", 20000));
}

TEST(DoorServer, ABadConfigurationIsRefusedAtStart) {
  testing_pc::ScratchFolder folder;
  testing_pc::write_file("bad.conf", "[server]\nnodes = 3\n\n[[board]]\ntag = \"AB\"\n");
  const e2e::ShellOutput out =
      e2e::shell(std::string("'") + ZIDIVOZO_BINARY + "' --serve bad.conf 2>&1");
  EXPECT_EQ(out.status, 1);
  // Every fault of the file, a line each.
  EXPECT_EQ(out.text,
            "zidivozo: bad.conf:4: board AB needs a name\n"
            "zidivozo: bad.conf:4: board AB needs the addresses it calls from (from = "
            "[\"203.0.113.7\"])\n");

  // An address another program holds; without a run log the line is on standard error.
  DoorServer taken;
  testing_pc::write_file("taken.conf",
                         "[server]\nrlogin = \"127.0.0.1:" + std::to_string(taken.rlogin_port) +
                             "\"\nfolder = \"" + folder.path() + "/doors\"\n");
  const e2e::ShellOutput busy =
      e2e::shell(std::string("'") + ZIDIVOZO_BINARY + "' --serve taken.conf 2>&1");
  EXPECT_EQ(busy.status, 1);
  EXPECT_EQ(busy.text, "zidivozo: cannot listen on 127.0.0.1:" + std::to_string(taken.rlogin_port) +
                           ": Address already in use\n");
}

}  // namespace

namespace {

// Debian's own clients: rlogin with the tag and the board's password in the login name (it sends
// the local login as the client user), telnet asked for a name.
TEST(DoorServer, DebiansRloginAndTelnetClientsPlay) {
  if (e2e::shell("command -v rlogin >/dev/null && command -v telnet >/dev/null").status != 0)
    GTEST_SKIP() << "Debian's rlogin and telnet clients are not installed";
  DoorServer s;
  e2e::server_configure(s, "nodes = 2\ntelnet = \"127.0.0.1:1\"", kBoards);
  ASSERT_TRUE(e2e::server_start(s));
  e2e::PtyRun rlogin, telnet;
  ASSERT_TRUE(e2e::pty_start_command(
      rlogin,
      {"/usr/bin/rlogin", "-l", "[AB:s3cret]Ada", "-p", std::to_string(s.rlogin_port), "127.0.0.1"},
      s.dir));
  ASSERT_TRUE(e2e::pty_start_command(
      telnet, {"/usr/bin/telnet", "127.0.0.1", std::to_string(s.telnet_port)}, s.dir));

  // A name as long as fits the door's name field beside " [LAN]": a longer one is asked again,
  // never cut.
  ASSERT_TRUE(e2e::pty_wait_screen(telnet, "Your name for the table (1 to 19 characters):", 10000))
      << e2e::pty_screen_text(telnet.screen);
  e2e::pty_send(telnet, std::string(20, 'z') + "\r");
  ASSERT_TRUE(e2e::pty_wait_screen(telnet, "A name is 1 to 19 printable characters.", 5000));
  e2e::pty_send(telnet, "Zoe\r");

  for (e2e::PtyRun* client : {&rlogin, &telnet}) {
    ASSERT_TRUE(e2e::pty_wait_screen(*client, "PRESS ANY KEY TO START", 60000))
        << e2e::pty_screen_text(client->screen) << e2e::server_log(s);
    e2e::pty_send(*client, " ");
    ASSERT_TRUE(e2e::pty_wait_screen(*client, "ENTER ROW LETTER", 10000));
  }
  const std::string log = e2e::server_log(s);
  EXPECT_NE(log.find("caller Ada [AB], COM1 on ZIDIVOZO_COM1=fd:3,rlogin\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("caller Zoe [LAN], COM1 on ZIDIVOZO_COM1=fd:3,telnet,utf8\n"),
            std::string::npos)
      << log;
  for (e2e::PtyRun* client : {&rlogin, &telnet}) {
    e2e::pty_send(*client, "q");
    EXPECT_TRUE(e2e::pty_wait_exit(*client, 30000)) << e2e::pty_screen_text(client->screen);
  }
  EXPECT_TRUE(e2e::server_log_wait(s, "the door ended, exit code 0 (a normal end)", 10000, 2));
  e2e::pty_close(rlogin);
  e2e::pty_close(telnet);
}

}  // namespace

namespace {

// Behind a listed proxy the PROXY header names the caller, whose board's addresses then count;
// a proxy's connection without one is closed.
TEST(DoorServer, AListedProxysHeaderGivesTheCallersAddress) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 1\nproxies = [\"127.0.0.1\"]", R"(
[[board]]
tag = "EF"
name = "Echo Fox"
from = ["203.0.113.7"]
)");
  ASSERT_TRUE(e2e::server_start(s));
  Caller direct, relayed;
  ASSERT_TRUE(e2e::rlogin_call(s, direct, e2e::rlogin_bytes("", "[EF]Ada", "ansi")));
  EXPECT_TRUE(e2e::caller_wait_closed(direct, 5000));
  EXPECT_EQ(direct.received, "");
  ASSERT_TRUE(e2e::rlogin_call(
      s, relayed,
      "PROXY TCP4 203.0.113.7 127.0.0.1 40000 513\r\n" + e2e::rlogin_bytes("", "[EF]Ada", "ansi")));
  ASSERT_TRUE(e2e::caller_wait_bytes(relayed, 1, 5000)) << e2e::server_log(s);
  EXPECT_EQ(relayed.received[0], '\0');
  EXPECT_TRUE(e2e::server_log_wait(s, "node 1 given to Ada [EF] from 203.0.113.7", 1000))
      << e2e::server_log(s);
  EXPECT_NE(e2e::server_log(s).find("a proxy's connection without a PROXY header"),
            std::string::npos);
}

// One address holds at most per_address connections; its refusals come slower and slower.
TEST(DoorServer, OneAddressIsHeldToItsLimits) {
  DoorServer s;
  e2e::server_configure(s, "per_address = 2", kBoards);
  ASSERT_TRUE(e2e::server_start(s));
  Caller held[2], third;
  for (Caller& c : held) ASSERT_TRUE(e2e::rlogin_call(s, c, std::string(1, '\0')));
  ASSERT_TRUE(e2e::server_log_wait(s, "connection from 127.0.0.1", 2000, 2));
  ASSERT_TRUE(e2e::rlogin_call(s, third, e2e::rlogin_bytes("", "[CD]Ada", "ansi")));
  EXPECT_TRUE(e2e::caller_wait_closed(third, 2000));
  EXPECT_EQ(third.received, "");
  EXPECT_TRUE(e2e::server_log_wait(s, "closed 127.0.0.1: 2 connections from there already", 100));
  for (Caller& c : held) e2e::caller_hang_up(c);
  ASSERT_TRUE(e2e::server_log_wait(s, "the caller left during the handshake", 2000, 2));

  int64_t last = 0;
  for (int attempt = 1; attempt <= 5; ++attempt) {
    Caller c;
    const int64_t start = e2e::now_ms();
    ASSERT_TRUE(e2e::rlogin_call(s, c, e2e::rlogin_bytes("", "[ZZ]Ada", "ansi")));
    EXPECT_TRUE(e2e::caller_wait_closed(c, 10000));
    last = e2e::now_ms() - start;
    if (attempt <= 3) {
      EXPECT_LT(last, 500) << attempt;
    }
  }
  EXPECT_GE(last, 1500);
}

// SIGHUP reads the board list again: a board added is admitted from then on.
TEST(DoorServer, SighupReadsTheBoardsAgain) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 1", kBoards);
  ASSERT_TRUE(e2e::server_start(s));
  Caller before, after;
  ASSERT_TRUE(e2e::rlogin_call(s, before, e2e::rlogin_bytes("", "[GH]Ada", "ansi")));
  EXPECT_TRUE(e2e::caller_wait_closed(before, 5000));
  e2e::server_configure(s, "nodes = 1",
                        kBoards +
                            "[[board]]\ntag = \"GH\"\nname = \"Golf Hotel\"\n"
                            "from = [\"127.0.0.0/8\"]\n");
  kill(s.pid, SIGHUP);
  ASSERT_TRUE(e2e::server_log_wait(s, "the configuration was read again: 3 boards", 5000));
  ASSERT_TRUE(e2e::rlogin_call(s, after, e2e::rlogin_bytes("", "[GH]Ada", "ansi")));
  EXPECT_TRUE(e2e::caller_wait_screen(after, "G o l f   H o t e l", 20000));
}

}  // namespace

namespace {

// Row k's name in the 344-byte table (43 bytes a row, the name first).
std::string row_name(const std::string& table, int k) {
  return std::string(table.c_str() + (k - 1) * 43);
}

// The server's node folders share its one table: doors on every node recording at once lose no
// result, and two boards' callers of one name are two rows.
TEST(DoorServer, NodesRecordingAtOnceShareOneTable) {
  constexpr int kNodes = 16;
  for (int round = 0; round < 3; ++round) {
    testing_pc::ScratchFolder scratch;
    server::ServerConfig config;
    config.folder = scratch.path() + "/doors";
    config.nodes = kNodes;
    ASSERT_EQ(mkdir(config.folder.c_str(), 0700), 0);
    for (int k = 1; k <= kNodes; ++k) {
      server::NodeCaller c;
      c.node = k;
      c.name = k % 2 ? "Ada [AB]" : "Ada [CD]";
      c.board_name = "Board";
      std::string error;
      ASSERT_TRUE(server::node_prepare(config, c, error)) << error;
    }
    // Node k records row (k - 1) % 8 + 1 in k seconds: each row's fastest is its first node.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> doors;
    for (int k = 1; k <= kNodes; ++k) {
      const std::string folder = server::node_folder(config, k);
      const std::string name = (k % 2 ? "Ada [AB] " : "Ada [CD] ") + std::to_string(k);
      const std::string row = std::to_string((k - 1) % 8 + 1), seconds = std::to_string(k);
      const pid_t pid = fork();
      if (pid == 0) {
        close(gate[1]);
        char go;
        if (read(gate[0], &go, 1) != 0 || chdir(folder.c_str()) != 0) _exit(3);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(ZIDIVOZO_RECORD_SCORE, "record_score", name.c_str(), row.c_str(), "0",
              seconds.c_str(), static_cast<char*>(nullptr));
        _exit(4);
      }
      doors.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);  // every node goes at once
    for (pid_t pid : doors) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string table = testing_pc::read_file(config.folder + "/roravoro.scr");
    ASSERT_EQ(table.size(), 344u);
    for (int k = 1; k <= 8; ++k)
      EXPECT_EQ(row_name(table, k), (k % 2 ? "Ada [AB] " : "Ada [CD] ") + std::to_string(k))
          << "round " << round << ", row " << k;
  }
}

}  // namespace

namespace {

// Without a service manager the server binds what its configuration names: "[::]" takes IPv4
// and IPv6 callers both.
TEST(DoorServer, ListensOnItsAddressForIpv4AndIpv6) {
  testing_pc::ScratchFolder scratch;
  const int port = e2e::free_tcp_port();
  testing_pc::write_file("server.conf",
                         "[server]\nrlogin = \"[::]:" + std::to_string(port) + "\"\nfolder = \"" +
                             scratch.path() + "/doors\"\nlog = \"" + scratch.path() +
                             "/server.log\"\n[[board]]\ntag = \"CD\"\n"
                             "name = \"Charlie Delta\"\nfrom = [\"127.0.0.1\", \"::1\"]\n");
  e2e::ChildCommand child;
  e2e::child_program(child, {ZIDIVOZO_BINARY, "--serve", "server.conf"}, {});
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execve(child.argv[0], child.argv.data(), child.envp.data());
    _exit(127);
  }
  for (const char* host : {"127.0.0.1", "::1"}) {
    int fd = -1;
    for (int tries = 0; tries < 200 && fd < 0; ++tries) {
      addrinfo hints{}, *found = nullptr;
      hints.ai_socktype = SOCK_STREAM;
      ASSERT_EQ(getaddrinfo(host, std::to_string(port).c_str(), &hints, &found), 0);
      fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        close(fd);
        fd = -1;
        usleep(20000);
      }
      freeaddrinfo(found);
    }
    ASSERT_GE(fd, 0) << host;
    const std::string hello = e2e::rlogin_bytes("", "[CD]Ada", "ansi");
    ASSERT_EQ(write(fd, hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
    char answer = 1;
    EXPECT_EQ(read(fd, &answer, 1), 1) << host;
    EXPECT_EQ(answer, '\0') << host;
    close(fd);
  }
  std::string log;
  for (int tries = 0; tries < 100 && log.find("from ::1, door pid") == std::string::npos; ++tries) {
    usleep(20000);
    log = testing_pc::read_file("server.log");
  }
  EXPECT_NE(log.find("listening for rlogin on [::]:" + std::to_string(port)), std::string::npos)
      << log;
  EXPECT_NE(log.find("node 1 given to Ada [CD] from 127.0.0.1, door pid"), std::string::npos);
  EXPECT_NE(log.find("node 2 given to Ada [CD] from ::1, door pid"), std::string::npos) << log;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
