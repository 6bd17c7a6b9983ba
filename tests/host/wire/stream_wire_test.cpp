// Wires on descriptors the program was handed: sockets, pseudo-terminals, pipes.
#include "host/wire/stream_wire.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "support/wire_fixture.h"

namespace {

using namespace wire_testing;

std::string fd_name(int fd, const std::string& options = "") {
  return "fd:" + std::to_string(fd) + options;
}

struct SocketPair : ::testing::Test {
  int door = -1, caller = -1;
  void SetUp() override {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    door = sv[0];
    caller = sv[1];
  }
  void TearDown() override {
    if (door >= 0) close(door);
    if (caller >= 0) close(caller);
  }
};

TEST_F(SocketPair, BytesBothWaysAndTheCarrierIsTheConnection) {
  auto w = make_wire(fd_name(door));
  pc::ModemInputs before = w->inputs();
  EXPECT_FALSE(before.dcd || before.cts || before.dsr);  // not opened yet
  ASSERT_TRUE(w->open());
  pc::ModemInputs in = w->inputs();
  EXPECT_TRUE(in.dcd && in.cts && in.dsr);
  EXPECT_FALSE(in.ri);

  door_sends(*w, bytes({'h', 'i', 0xFF, 0x00, '\r'}));
  ASSERT_TRUE(pump_out(*w));
  EXPECT_EQ(read_n(caller, 5), bytes({'h', 'i', 0xFF, 0x00, '\r'}));

  write_all(caller, bytes({'a', 0x03, 0xFF, 0x00}));
  EXPECT_EQ(pump_in(*w, 4), bytes({'a', 0x03, 0xFF, 0x00}));
}

TEST_F(SocketPair, EndOfFileDropsTheCarrierForGood) {
  auto w = make_wire(fd_name(door));
  ASSERT_TRUE(w->open());
  write_all(caller, "bye");
  close(caller);
  caller = -1;
  EXPECT_TRUE(pump_until(*w, [&] { return !w->inputs().dcd; }));
  EXPECT_EQ(pump_in(*w, 3), "bye");  // what came before the end is still there
  EXPECT_TRUE(w->inputs().cts);      // what the door sends now goes nowhere, without waiting
  EXPECT_EQ(w->send_room(), host::kWireOutputCap);
  door_sends(*w, "lost");
  EXPECT_FALSE(w->output_waiting());
  std::vector<pollfd> fds;
  w->poll_add(fds);
  EXPECT_TRUE(fds.empty());  // a descriptor at its end is not polled again
}

// The port looks at a wire again only when its count of changes moves: with every byte that
// came, every byte that left (room opened) and the carrier's end; never for nothing.
TEST_F(SocketPair, WhatThePortReadsOfTheWireCountsItsChanges) {
  auto w = make_wire(fd_name(door));
  uint64_t seen = w->changes();
  auto moved = [&] {
    const bool m = w->changes() != seen;
    seen = w->changes();
    return m;
  };
  ASSERT_TRUE(w->open());
  EXPECT_TRUE(moved()) << "opened";
  pump_once(*w);
  EXPECT_FALSE(moved()) << "nothing came, nothing left";
  door_sends(*w, "out");
  EXPECT_FALSE(moved()) << "the door's own bytes are no news to the port";
  ASSERT_TRUE(pump_out(*w));
  EXPECT_TRUE(moved()) << "room opened";
  write_all(caller, "k");
  EXPECT_EQ(pump_in(*w, 1), "k");
  EXPECT_TRUE(moved()) << "a byte came";
  close(caller);
  caller = -1;
  EXPECT_TRUE(pump_until(*w, [&] { return !w->inputs().dcd; }));
  EXPECT_TRUE(moved()) << "the carrier ended";
}

TEST_F(SocketPair, BlockingModePutBackAndNotShutDown) {
  int flags = fcntl(door, F_GETFL);
  ASSERT_FALSE(flags & O_NONBLOCK);
  auto w = make_wire(fd_name(door));
  ASSERT_TRUE(w->open());
  EXPECT_TRUE(fcntl(door, F_GETFL) & O_NONBLOCK);
  door_sends(*w, "last");
  w->close();  // the last output leaves first
  EXPECT_EQ(read_n(caller, 4), "last");
  EXPECT_EQ(fcntl(door, F_GETFL), flags);
  // Still open, both ways: the BBS that handed it over has its caller still.
  write_all(door, "still");
  EXPECT_EQ(read_n(caller, 5), "still");
  write_all(caller, "here");
  EXPECT_EQ(read_n(door, 4), "here");
}

TEST_F(SocketPair, LoweringDtrLetsGoOfAnInheritedSocket) {
  int flags = fcntl(door, F_GETFL);
  auto w = make_wire(fd_name(door));
  ASSERT_TRUE(w->open());
  w->set_outputs(false, false);  // before the door ever raised DTR: the line is left alone
  EXPECT_TRUE(w->inputs().dcd);
  w->set_outputs(true, true);
  w->set_outputs(true, false);  // RTS alone hangs nothing up
  EXPECT_TRUE(w->inputs().dcd);
  w->set_outputs(false, false);
  EXPECT_FALSE(w->inputs().dcd);
  EXPECT_EQ(fcntl(door, F_GETFL), flags);
  write_all(door, "up");  // let go, not shut down
  EXPECT_EQ(read_n(caller, 2), "up");
  w->set_outputs(true, true);  // raised again: the carrier stays gone
  EXPECT_FALSE(w->inputs().dcd);
}

TEST_F(SocketPair, ASlowCallerShrinksTheRoomToNothing) {
  int small = 4096;
  setsockopt(door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  auto w = make_wire(fd_name(door));
  ASSERT_TRUE(w->open());
  EXPECT_EQ(w->send_room(), host::kWireOutputCap);
  door_sends(*w, std::string(1000, 'x'));
  EXPECT_EQ(w->send_room(), host::kWireOutputCap - 1000);

  // The caller reads nothing: the socket fills, then the wire's buffer.
  size_t sent = 1000;
  int64_t t = 0;
  for (int i = 0; i < 10000 && w->send_room() > 0; ++i) {
    std::string chunk(std::min<size_t>(w->send_room(), 512), 'y');
    door_sends(*w, chunk);
    sent += chunk.size();
    w->transfer(t += host::kWirePeriodUs);
  }
  ASSERT_EQ(w->send_room(), 0u);
  w->transfer(t += host::kWirePeriodUs);
  EXPECT_EQ(w->send_room(), 0u);  // still full: the caller still reads nothing
  std::vector<pollfd> fds;
  w->poll_add(fds);
  ASSERT_EQ(fds.size(), 1u);
  EXPECT_TRUE(fds[0].events & POLLOUT);  // the host's idle wakes when it drains

  // The caller reads it all: the room comes back, and nothing was lost.
  std::string got;
  EXPECT_TRUE(pump_until(*w, [&] {
    got += read_now(caller);
    return got.size() == sent;
  }));
  EXPECT_EQ(got.size(), sent);
  EXPECT_EQ(got.substr(0, 1000), std::string(1000, 'x'));
  EXPECT_EQ(got.find_first_not_of('y', 1000), std::string::npos);
  EXPECT_TRUE(pump_out(*w));
  EXPECT_EQ(w->send_room(), host::kWireOutputCap);
}

TEST_F(SocketPair, TelnetNegotiatesAndEscapes) {
  auto w = make_wire(fd_name(door, ",telnet"));
  ASSERT_TRUE(w->open());
  EXPECT_EQ(w->send_room(), (host::kWireOutputCap - 12) / 2);  // room for 255 doubled
  ASSERT_TRUE(pump_out(*w));
  EXPECT_EQ(read_n(caller, 12),
            bytes({255, 251, 1, 255, 251, 3, 255, 251, 0, 255, 253, 0}));  // the opening
  write_all(caller, bytes({255, 253, 1, 255, 251, 24, 'a', 255, 255, '\r', 0, 255, 243}));
  EXPECT_EQ(pump_in(*w, 3), bytes({'a', 255, '\r'}));
  EXPECT_TRUE(w->take_break()) << "the caller's BREAK";
  EXPECT_FALSE(w->take_break());
  EXPECT_TRUE(pump_out(*w));
  EXPECT_EQ(read_n(caller, 3), bytes({255, 254, 24}));  // terminal type refused
  door_sends(*w, bytes({'z', 255}));
  ASSERT_TRUE(pump_out(*w));
  EXPECT_EQ(read_n(caller, 3), bytes({'z', 255, 255}));
}

// An rlogin line's first bytes may be keys typed before the server answered the handshake: they
// wait until the door first sends (its port set up), and then are the first it takes. The
// client's window-size message is no key, and is taken out before the caller's UTF-8 is decoded.
TEST_F(SocketPair, RloginKeepsTheFirstKeysForTheDoorAndTakesOutTheWindowSize) {
  auto w = make_wire(fd_name(door, ",rlogin,utf8"));
  const std::string size = bytes({0xFF, 0xFF, 's', 's', 0, 24, 0, 80, 0, 0, 0, 0});
  write_all(caller, "a" + size.substr(0, 5));
  ASSERT_TRUE(w->open());
  pump_once(*w);  // read, and held
  uint8_t key = 0;
  EXPECT_EQ(w->receive(&key, 1), 0u);
  const uint64_t before = w->changes();
  door_sends(*w, "\r");
  EXPECT_NE(w->changes(), before) << "the port is not told of the keys that waited";
  write_all(caller, size.substr(5) + "\xc3\xa9" + size + "b");
  EXPECT_EQ(pump_in(*w, 3),
            "a\x82"
            "b");  // the UTF-8 é as code page 437
}

TEST_F(SocketPair, ACallerWhoNegotiatesButNeverReadsIsNotReadForEver) {
  int small = 4096;
  setsockopt(door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  fcntl(caller, F_SETFL, O_NONBLOCK);
  auto w = make_wire(fd_name(door, ",telnet"));
  ASSERT_TRUE(w->open());
  std::string asks;
  for (int i = 0; i < 1000; ++i) asks += bytes({255, 251, 24});  // WILL TTYPE, each refused
  size_t written = 0;
  int64_t t = 0;
  for (int round = 0; round < 2000; ++round) {
    ssize_t n = write(caller, asks.data(), asks.size());
    if (n > 0) written += static_cast<size_t>(n);
    w->transfer(t += host::kWirePeriodUs);
  }
  std::vector<pollfd> fds;
  w->poll_add(fds);
  ASSERT_EQ(fds.size(), 1u);
  EXPECT_FALSE(fds[0].events & POLLIN);  // no more reading until the answers have gone
  EXPECT_EQ(w->send_room(), 0u);
  EXPECT_GT(written, 4 * host::kWireOutputCap);  // the caller did keep asking
  w->lose_carrier();  // and never reads: nothing more is waited for at the close
}

TEST_F(SocketPair, Utf8BothWays) {
  auto w = make_wire(fd_name(door, ",utf8"));
  ASSERT_TRUE(w->open());
  // A byte may become four: a clear screen's last is followed by the cursor home.
  EXPECT_EQ(w->send_room(), host::kWireOutputCap / 4);
  door_sends(*w, "\x1b[2J\x1b[1m\xb0\x82");
  ASSERT_TRUE(pump_out(*w));
  EXPECT_EQ(read_n(caller, 16), "\x1b[2J\x1b[H\x1b[1m\xe2\x96\x91\xc3\xa9");
  write_all(caller, "\xc3");  // a character split between two reads
  pump_once(*w);
  uint8_t none;
  EXPECT_EQ(w->receive(&none, 1), 0u);
  write_all(caller, "\xa9q");
  EXPECT_EQ(pump_in(*w, 2), "\x82q");
}

TEST_F(SocketPair, TelnetAndUtf8Together) {
  auto w = make_wire(fd_name(door, ",telnet,utf8"));
  ASSERT_TRUE(w->open());
  ASSERT_TRUE(pump_out(*w));
  read_n(caller, 12);
  write_all(caller, bytes({0xC3, 255, 241, 0xA9, 255, 255}));  // a command inside a character
  EXPECT_EQ(pump_in(*w, 1), "\x82");
  door_sends(*w, "\xff");
  ASSERT_TRUE(pump_out(*w));
  EXPECT_EQ(read_n(caller, 2), "\xc2\xa0");  // UTF-8 has no 255 to double
}

struct Pty : ::testing::Test {
  int master = -1, slave = -1;
  void SetUp() override { ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  void TearDown() override {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

TEST_F(Pty, ATerminalWireIsRawForTheRunAndGivenBackAsFound) {
  termios found{};
  ASSERT_EQ(tcgetattr(slave, &found), 0);
  ASSERT_TRUE(found.c_lflag & ICANON);
  ASSERT_TRUE(found.c_lflag & ISIG);
  int flags = fcntl(slave, F_GETFL);
  auto w = make_wire(fd_name(slave));
  ASSERT_TRUE(w->open());
  termios run{};
  ASSERT_EQ(tcgetattr(slave, &run), 0);
  EXPECT_FALSE(run.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_FALSE(run.c_iflag & (IXON | IXOFF | ICRNL));
  EXPECT_FALSE(run.c_oflag & OPOST);

  // The caller's Ctrl-C and XOFF are bytes for the door; a line end is not waited for.
  write_all(master, bytes({'x', 0x03, 0x13, '\r'}));
  EXPECT_EQ(pump_in(*w, 4), bytes({'x', 0x03, 0x13, '\r'}));
  door_sends(*w, "a\nb");
  ASSERT_TRUE(pump_out(*w));
  EXPECT_EQ(read_n(master, 3), "a\nb");  // nothing added on the way out

  w->close();
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_TRUE(same_modes(after, found));
  EXPECT_EQ(fcntl(slave, F_GETFL), flags);
}

TEST_F(Pty, ClosingTheFarSideDropsTheCarrier) {
  auto w = make_wire(fd_name(slave));
  ASSERT_TRUE(w->open());
  close(master);
  master = -1;
  EXPECT_TRUE(pump_until(*w, [&] { return !w->inputs().dcd; }));
}

TEST(PipeWire, TheWriterGoneDropsTheCarrier) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  auto w = make_wire(fd_name(p[0]));
  ASSERT_TRUE(w->open());
  write_all(p[1], "k");
  close(p[1]);
  EXPECT_EQ(pump_in(*w, 1), "k");
  EXPECT_TRUE(pump_until(*w, [&] { return !w->inputs().dcd; }));
  w->close();
  close(p[0]);
}

}  // namespace
