// The door server's limits and records keep their word over a server's life: an address's
// connections are given back when its door ends and counted alike however it came, handshakes
// in flight are held to their number even in a burst, a reload reads the limits again, and what
// a server before this one left in its folder (a node's record, a folder's mode) is not believed
// blindly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "caller.h"
#include "door_server.h"
#include "host/report/log_text.h"
#include "shell_run.h"
#include "support/scratch_folder.h"

namespace {

using e2e::Caller;
using e2e::DoorServer;

const std::string kBoard = R"(
[[board]]
tag = "CD"
name = "Charlie Delta"
from = ["127.0.0.1", "203.0.113.7"]
)";

const char* kPresents = "p r e s e n t s";

pid_t door_pid(const DoorServer& s, int node) {
  return std::atoi(e2e::node_file(s, node, "node.who").c_str());
}

size_t times_in(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A process that is no door, alive until killed, in a folder of its own.
pid_t some_other_process() {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir("/") != 0) _exit(1);
    execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// A process number nothing runs under now.
pid_t a_gone_process() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

void write_node_record(const DoorServer& s, int node, pid_t pid, const std::string& name) {
  const std::string folder = s.folder + "/node" + std::to_string(node);
  mkdir(s.folder.c_str(), 0750);
  mkdir(folder.c_str(), 0700);
  testing_pc::write_file(folder + "/node.who",
                         std::to_string(pid) + "\n" + name + "\nCD\n127.0.0.1\n1767225600\n");
}

// One address of per_address 1 plays one game after another: each door's end gives the address
// its connection back, however the door ended.
TEST(ServerLimits, AnAddressGetsItsConnectionBackWhenItsDoorEnds) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 2\nper_address = 1", kBoard);
  ASSERT_TRUE(e2e::server_start(s));
  for (const char* name : {"Ada", "Bob", "Cy"}) {
    SCOPED_TRACE(name);
    Caller c;
    ASSERT_TRUE(e2e::rlogin_call(s, c, e2e::rlogin_bytes("", std::string("[CD]") + name, "ansi")));
    ASSERT_TRUE(e2e::caller_wait_screen(c, kPresents, 20000)) << e2e::server_log(s);
    const pid_t door = door_pid(s, 1);
    ASSERT_GT(door, 0);
    kill(door, SIGKILL);
    ASSERT_TRUE(e2e::server_log_wait(s, std::string("node 1 freed: ") + name, 10000))
        << e2e::server_log(s);
  }
}

// Callers a listed proxy names, by a PROXY header, are held to per_address as the caller's own
// address: the second from one address is closed unheard while the first plays.
TEST(ServerLimits, CallersAProxyNamesAreHeldToTheirAddresssLimit) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 3\nper_address = 1\nproxies = [\"127.0.0.1\"]", kBoard);
  ASSERT_TRUE(e2e::server_start(s));
  const std::string relayed =
      "PROXY TCP4 203.0.113.7 127.0.0.1 40000 513\r\n" + e2e::rlogin_bytes("", "[CD]Ada", "ansi");
  Caller first, second;
  ASSERT_TRUE(e2e::rlogin_call(s, first, relayed));
  ASSERT_TRUE(e2e::caller_wait_screen(first, kPresents, 20000)) << e2e::server_log(s);
  ASSERT_TRUE(e2e::rlogin_call(s, second, relayed));
  EXPECT_TRUE(e2e::caller_wait_closed(second, 5000));
  EXPECT_EQ(second.received, "");
  EXPECT_TRUE(e2e::server_log_wait(s, "closed 203.0.113.7: 1 connections from there already", 1000))
      << e2e::server_log(s);
}

// Connections arriving in one burst are taken in no further than `handshakes`: the third waits
// in the listener's queue until one of the two in flight is over (they run out of time).
TEST(ServerLimits, ABurstIsTakenInNoFurtherThanTheHandshakesInFlight) {
  DoorServer s;
  e2e::server_configure(s, "handshakes = 2", kBoard);
  ASSERT_TRUE(e2e::server_start(s));
  Caller silent[2], third;
  for (Caller& c : silent) ASSERT_TRUE(e2e::rlogin_call(s, c, ""));
  ASSERT_TRUE(e2e::rlogin_call(s, third, e2e::rlogin_bytes("", "[CD]Ada", "ansi")));
  ASSERT_TRUE(e2e::caller_wait_bytes(third, 1, 15000)) << e2e::server_log(s);
  EXPECT_EQ(third.received[0], '\0');
  const std::string log = e2e::server_log(s);
  const size_t out_of_time = log.find("no handshake within its time");
  ASSERT_NE(out_of_time, std::string::npos) << log;
  EXPECT_EQ(times_in(log.substr(0, out_of_time), "connection from 127.0.0.1"), 2u) << log;
}

// Callers without a board (telnet, the web page) have limits of their own: a few at once from one
// address, in their handshakes and nodes together, and a part of the nodes, so that a board's
// caller always finds one.
TEST(ServerLimits, CallersWithoutABoardHaveLimitsOfTheirOwn) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 3\nanonymous_per_address = 2\nanonymous_nodes = 1", kBoard);
  ASSERT_TRUE(e2e::server_start(s));
  Caller ann, bob, cy, dee, board;
  for (auto [c, name] : {std::pair{&ann, "Ann"}, std::pair{&bob, "Bob"}}) {
    ASSERT_TRUE(e2e::caller_connect(*c, s.telnet_port, 2000));
    ASSERT_TRUE(e2e::caller_wait_screen(*c, "Your name for the table", 5000)) << e2e::server_log(s);
    e2e::caller_send(*c, std::string(name) + "\r\n");
  }
  ASSERT_TRUE(e2e::server_log_wait(s, "node 1 given to Ann [LAN]", 5000)) << e2e::server_log(s);
  EXPECT_TRUE(e2e::caller_wait_closed(bob, 5000));
  EXPECT_NE(bob.received.find("All 1 nodes for callers without a board are busy"),
            std::string::npos)
      << bob.received;
  ASSERT_TRUE(e2e::caller_connect(cy, s.telnet_port, 2000));
  ASSERT_TRUE(e2e::caller_wait_screen(cy, "Your name for the table", 5000)) << e2e::server_log(s);
  ASSERT_TRUE(e2e::caller_connect(dee, s.telnet_port, 2000));
  EXPECT_TRUE(e2e::caller_wait_closed(dee, 5000));
  EXPECT_TRUE(e2e::server_log_wait(
      s, "closed 127.0.0.1: 2 callers without a board from there already", 1000))
      << e2e::server_log(s);
  ASSERT_TRUE(e2e::rlogin_call(s, board, e2e::rlogin_bytes("", "[CD]Eve", "ansi")));
  EXPECT_TRUE(e2e::caller_wait_screen(board, kPresents, 20000)) << e2e::server_log(s);
}

// A caller without a board sees the server's own name as the BBS on the door's screens: the
// configuration's name, else the machine's.
TEST(ServerLimits, ACallerWithoutABoardSeesTheServersName) {
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named);
    DoorServer s;
    e2e::server_configure(s, named ? "name = \"Zed BBS\"" : "", kBoard);
    ASSERT_TRUE(e2e::server_start(s));
    Caller c;
    ASSERT_TRUE(e2e::caller_connect(c, s.telnet_port, 2000));
    ASSERT_TRUE(e2e::caller_wait_screen(c, "Your name for the table", 5000)) << e2e::server_log(s);
    e2e::caller_send(c, "Ann\r\n");
    ASSERT_TRUE(e2e::caller_wait_screen(c, named ? "Z e d   B B S" : kPresents, 20000))
        << e2e::server_log(s);
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(e2e::node_file(s, 1, "game.cfg"),
              "ZIDIVOZO! The bomb deduction game\r\nDOOR32.SYS\r\n" +
                  std::string(named ? "Zed BBS" : std::string(host).substr(0, 35)) +
                  "\r\nSysop\r\n");
  }
}

// Under socket activation only the sockets the service manager passes are listened on: a
// listener the configuration names that it did not pass is said at start, never silently gone.
TEST(ServerLimits, AListenerTheServiceManagerDidNotPassIsSaid) {
  DoorServer s;
  e2e::server_configure(s, "telnet = \"127.0.0.1:2323\"\nweb = \"127.0.0.1:8080\"", kBoard);
  ASSERT_TRUE(e2e::server_start(s));
  const std::string log = e2e::server_log(s);
  EXPECT_NE(log.find("the configuration's web 127.0.0.1:8080 is not listened on: the service "
                     "manager passed no socket for it"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("the configuration's telnet"), std::string::npos) << log;
}

// SIGHUP reads the limits again: a second connection the old per_address closed is heard.
TEST(ServerLimits, AReloadReadsTheLimitsAgain) {
  DoorServer s;
  e2e::server_configure(s, "per_address = 1", kBoard);
  ASSERT_TRUE(e2e::server_start(s));
  Caller held, before, after;
  ASSERT_TRUE(e2e::rlogin_call(s, held, ""));
  ASSERT_TRUE(e2e::server_log_wait(s, "connection from 127.0.0.1", 2000));
  ASSERT_TRUE(e2e::rlogin_call(s, before, e2e::rlogin_bytes("", "[CD]Ada", "ansi")));
  EXPECT_TRUE(e2e::caller_wait_closed(before, 5000));
  EXPECT_EQ(before.received, "");
  e2e::server_configure(s, "per_address = 2", kBoard);
  kill(s.pid, SIGHUP);
  ASSERT_TRUE(e2e::server_log_wait(s, "the configuration was read again", 5000));
  ASSERT_TRUE(e2e::rlogin_call(s, after, e2e::rlogin_bytes("", "[CD]Ada", "ansi")));
  ASSERT_TRUE(e2e::caller_wait_bytes(after, 1, 5000)) << e2e::server_log(s);
  EXPECT_EQ(after.received[0], '\0');
}

// A reload of a file with faults, or of an emptied one, changes nothing: every fault is named,
// and the limits stay as they were.
TEST(ServerLimits, AReloadOfAFaultyOrEmptyFileChangesNothing) {
  DoorServer s;
  e2e::server_configure(s, "per_address = 1", kBoard);
  ASSERT_TRUE(e2e::server_start(s));
  e2e::server_configure(s, "per_address = 2\nnodes = 0\nspeed = 4\nminutes = \"x\"", kBoard);
  kill(s.pid, SIGHUP);
  ASSERT_TRUE(e2e::server_log_wait(s, "the configuration was not read again: ", 5000, 3))
      << e2e::server_log(s);
  for (const char* fault : {":5: nodes must", ":6: [server] has no key speed", ":7: minutes must"})
    EXPECT_NE(e2e::server_log(s).find(fault), std::string::npos) << fault;
  testing_pc::write_file(s.conf, "");
  kill(s.pid, SIGHUP);
  ASSERT_TRUE(
      e2e::server_log_wait(s, "has no [server] table and no board; the running one is kept", 5000))
      << e2e::server_log(s);
  Caller held, second;
  ASSERT_TRUE(e2e::rlogin_call(s, held, ""));
  ASSERT_TRUE(e2e::server_log_wait(s, "connection from 127.0.0.1", 2000));
  ASSERT_TRUE(e2e::rlogin_call(s, second, e2e::rlogin_bytes("", "[CD]Ada", "ansi")));
  EXPECT_TRUE(e2e::caller_wait_closed(second, 5000));
  EXPECT_EQ(second.received, "");
}

// What callers send reaches the run log as UTF-8 text: a door code with an 8-bit control sequence
// is shown by its bytes' values, a board's code page 437 name as its characters, in the server's
// lines and the door's alike.
TEST(ServerLimits, WhatCallersSendReachesTheLogAsText) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 1", kBoard);
  ASSERT_TRUE(e2e::server_start(s));
  Caller coded, named;
  ASSERT_TRUE(e2e::rlogin_call(s, coded, e2e::rlogin_bytes("", "[CD]Ada", "xtrn=\x9b[2J")));
  EXPECT_TRUE(e2e::caller_wait_closed(coded, 5000));
  ASSERT_TRUE(e2e::rlogin_call(s, named,
                               e2e::rlogin_bytes("",
                                                 "[CD]Ren\x82"
                                                 "e",
                                                 "ansi")));
  ASSERT_TRUE(e2e::caller_wait_screen(named, kPresents, 20000)) << e2e::server_log(s);
  ASSERT_TRUE(e2e::server_log_wait(s,
                                   "caller Ren\xc3\xa9"
                                   "e [CD]",
                                   5000))
      << e2e::server_log(s);
  const std::string log = e2e::server_log(s);
  EXPECT_NE(log.find("xtrn=<9B>[2j"), std::string::npos) << log;
  EXPECT_NE(log.find("node 1 given to Ren\xc3\xa9"
                     "e [CD]"),
            std::string::npos)
      << log;
  EXPECT_EQ(host::log_text(log), log) << "the log holds bytes that are no UTF-8 text";
}

// A door whose program is gone (its package removed under a running server) is named in the
// log with the program and why, and its caller hears a line, not a silent hang-up.
TEST(ServerLimits, ADoorWhoseProgramIsGoneIsSaid) {
  DoorServer s;
  s.binary = s.dir + "/zidivozo";
  ASSERT_EQ(e2e::shell("cp '" + std::string(ZIDIVOZO_BINARY) + "' '" + s.binary + "'").status, 0);
  e2e::server_configure(s, "nodes = 1", kBoard);
  ASSERT_TRUE(e2e::server_start(s)) << e2e::server_log(s);
  unlink(s.binary.c_str());
  Caller c;
  ASSERT_TRUE(e2e::rlogin_call(s, c, e2e::rlogin_bytes("", "[CD]Ada", "ansi")));
  EXPECT_TRUE(e2e::caller_wait_closed(c, 5000));
  EXPECT_EQ(c.received, std::string("\0The door cannot start, please call again later.\r\n", 50));
  EXPECT_TRUE(e2e::server_log_wait(s,
                                   "node 1 cannot be given: cannot run the door's program " +
                                       s.binary + ": No such file or directory",
                                   1000))
      << e2e::server_log(s);
}

// What a server before this one left in its folder: a node's record naming a live process that
// is no door (a process number used again) does not keep the node, and a node folder left at
// another mode is made the server's own again (0700) when it is given.
TEST(ServerLimits, ALeftOverNodeIsTakenBackAsTheServersOwn) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 1", kBoard);
  const pid_t stranger = some_other_process();
  write_node_record(s, 1, stranger, "Old [CD]");
  chmod((s.folder + "/node1").c_str(), 0755);
  ASSERT_TRUE(e2e::server_start(s));
  Caller c;
  ASSERT_TRUE(e2e::rlogin_call(s, c, e2e::rlogin_bytes("", "[CD]Ada", "ansi")));
  EXPECT_TRUE(e2e::caller_wait_screen(c, kPresents, 20000)) << e2e::server_log(s);
  EXPECT_EQ(e2e::server_log(s).find("stays taken"), std::string::npos) << e2e::server_log(s);
  struct stat st {};
  ASSERT_EQ(stat((s.folder + "/node1").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  kill(stranger, SIGKILL);
  waitpid(stranger, nullptr, 0);
}

// --who lists the callers whose doors run, and a node whose record names a process that is gone
// as free.
TEST(ServerLimits, WhoListsOnlyDoorsThatRun) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 2", kBoard);
  ASSERT_TRUE(e2e::server_start(s));
  Caller ada;
  ASSERT_TRUE(e2e::rlogin_call(s, ada, e2e::rlogin_bytes("", "[CD]Ada", "ansi")));
  ASSERT_TRUE(e2e::caller_wait_screen(ada, kPresents, 20000)) << e2e::server_log(s);
  write_node_record(s, 2, a_gone_process(), "Gone [CD]");
  const e2e::ShellOutput who =
      e2e::shell(std::string("'") + ZIDIVOZO_BINARY + "' --who '" + s.conf + "'");
  unlink((s.folder + "/node2/node.who").c_str());
  EXPECT_EQ(who.status, 0);
  EXPECT_NE(who.text.find("\n1     Ada [CD]"), std::string::npos) << who.text;
  EXPECT_NE(who.text.find("\n2     -\n"), std::string::npos) << who.text;
  EXPECT_EQ(who.text.find("Gone"), std::string::npos) << who.text;
}

// A server of 65535 nodes lists every one, each by its whole number in the node column.
TEST(ServerLimits, WhoNamesEveryNodeWholeUpTo65535) {
  DoorServer s;
  e2e::server_configure(s, "nodes = 65535", kBoard);
  const int nodes[] = {1, 999, 1000, 9999, 65535};
  const pid_t door = fork();  // a process that lives while --who looks, as a door does
  if (door == 0) {
    pause();
    _exit(0);
  }
  for (int node : nodes) write_node_record(s, node, door, "Ada" + std::to_string(node) + " [CD]");
  const e2e::ShellOutput who =
      e2e::shell(std::string("'") + ZIDIVOZO_BINARY + "' --who '" + s.conf + "'");
  kill(door, SIGKILL);
  waitpid(door, nullptr, 0);
  EXPECT_EQ(who.status, 0) << who.text;
  for (int node : nodes) {
    std::string column = std::to_string(node);
    column.resize(6, ' ');
    EXPECT_NE(who.text.find("\n" + column + "Ada" + std::to_string(node) + " [CD] "),
              std::string::npos)
        << node << "\n"
        << who.text.substr(0, 2000);
  }
  EXPECT_NE(who.text.find("\n65534 -\n"), std::string::npos);
}

}  // namespace
