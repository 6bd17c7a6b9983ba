// A node's screen served on a Unix socket: the socket's permissions, a stale one from a crash,
// consoles that watch and type, and what is not a console or not the node's user's.
#include "host/attach/attach_server.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "host/attach/attach_protocol.h"
#include "pc/cpu.h"
#include "pc/keyboard.h"
#include "support/as_user.h"
#include "support/scratch_folder.h"
#include "support/virtual_pc.h"

namespace {

using testing_pc::kSecond;

struct AttachServerTest : ::testing::Test {
  testing_pc::ScratchFolder folder;
  testing_pc::VirtualPc pc;
  std::string path = folder.path() + "/node.sock";
  host::AttachServer server;
  int64_t now = 0;

  void TearDown() override { host::attach_server_close(server); }

  sockaddr_un address() const {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    return addr;
  }
  int attach(int rows = 25, int cols = 80) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = address();
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    send_bytes(fd, host::attach_size_message(rows, cols));
    return fd;
  }
  static void send_bytes(int fd, const std::string& bytes) {
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  // What the node sent a console so far; "EOF" at the end once it let the console go (a reset
  // when it did so with the console's messages unread).
  static std::string received(int fd) {
    std::string got;
    char buf[65536];
    for (;;) {
      ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno == ECONNRESET)) return got + "EOF";
      if (n < 0) return got;
      got.append(buf, static_cast<size_t>(n));
    }
  }
  // The door's safe points a while later: consoles read, keys fed, screens painted.
  void service() {
    now += kSecond;
    host::attach_server_service(server, now);
  }
  static void show(const std::string& text) {
    for (char ch : text) {
      pc::Regs r;
      r.ax = pc::hilo(0x0E, static_cast<uint8_t>(ch));
      pc::int86(0x10, r);
    }
  }
};

TEST_F(AttachServerTest, SocketIsTheOwnersOnlyAndGoneAfterTheRun) {
  std::string error;
  ASSERT_TRUE(host::attach_server_open(server, path, error)) << error;
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  host::attach_server_close(server);
  EXPECT_FALSE(testing_pc::file_exists(path));
}

TEST_F(AttachServerTest, StaleSocketIsReplacedOnlyWhenNobodyAnswers) {
  // A crashed node's socket: the file is there, nobody listens.
  int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr = address();
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(stale);
  std::string error;
  ASSERT_TRUE(host::attach_server_open(server, path, error)) << error;

  // A node that runs keeps its socket.
  host::AttachServer second;
  EXPECT_FALSE(host::attach_server_open(second, path, error));
  EXPECT_NE(error.find("another node"), std::string::npos) << error;
  int console = attach();
  service();
  EXPECT_NE(received(console), "") << "the first node still serves";
  close(console);
}

TEST_F(AttachServerTest, WhatIsNotASocketIsLeftAlone) {
  testing_pc::write_file(path, "the sysop's notes");
  std::string error;
  EXPECT_FALSE(host::attach_server_open(server, path, error));
  EXPECT_NE(error.find("not a socket"), std::string::npos) << error;
  EXPECT_EQ(testing_pc::read_file(path), "the sysop's notes");
  // Nor is a symbolic link followed, even to where nothing is yet.
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(symlink("elsewhere.sock", path.c_str()), 0);
  EXPECT_FALSE(host::attach_server_open(server, path, error));
  EXPECT_NE(error.find("not a socket"), std::string::npos) << error;
  EXPECT_FALSE(testing_pc::file_exists(folder.path() + "/elsewhere.sock"));
  EXPECT_FALSE(
      host::attach_server_open(server, folder.path() + "/" + std::string(120, 'n'), error));
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
}

TEST_F(AttachServerTest, EveryConsoleSeesTheScreenAndTypesOnTheKeyboard) {
  std::string error;
  ASSERT_TRUE(host::attach_server_open(server, path, error)) << error;
  show("THE BOARD");
  EXPECT_FALSE(host::attach_server_watched(server)) << "nobody has come yet";
  int a = attach(), b = attach(30, 100);
  service();
  EXPECT_TRUE(host::attach_server_watched(server));
  EXPECT_NE(received(a).find("THE BOARD"), std::string::npos);
  EXPECT_NE(received(b).find("THE BOARD"), std::string::npos);

  // Only what changed is sent on.
  show("!");
  service();
  std::string change = received(a);
  EXPECT_NE(change.find('!'), std::string::npos);
  EXPECT_EQ(change.find("THE BOARD"), std::string::npos);
  EXPECT_EQ(received(b).find("THE BOARD"), std::string::npos);

  // Keys from either console reach the one keyboard, F5 as its scan code.
  send_bytes(a, host::attach_message(host::AttachMessage::keys, "q"));
  service();
  send_bytes(b, host::attach_message(host::AttachMessage::keys, "\x1b[15~"));
  service();
  EXPECT_EQ(testing_pc::read_key(), 0x1071);
  EXPECT_EQ(testing_pc::read_key(), 0x3F00);

  // A console that asks is painted whole again; the others are not.
  send_bytes(a, host::attach_message(host::AttachMessage::repaint));
  service();
  EXPECT_NE(received(a).find("THE BOARD"), std::string::npos);
  EXPECT_EQ(received(b), "");

  // The speaker rings every console's bell.
  host::attach_server_beep(server);
  EXPECT_EQ(received(a), "\a");
  EXPECT_EQ(received(b), "\a");

  // A console that detaches is let go; the other watches on.
  close(a);
  service();
  EXPECT_EQ(server.clients.size(), 1u);
  EXPECT_TRUE(host::attach_server_watched(server));
  host::attach_server_close(server);
  EXPECT_EQ(received(b), "EOF");
  close(b);
}

// After a wake, only what the poll found readable is read: a console that typed, or one that
// came, after the poll is taken at the next poll that sees it (or once the PC has been busy a
// while with nobody polling).
TEST_F(AttachServerTest, ConsolesAreReadOnlyWhenThePollFoundThemReadable) {
  std::string error;
  ASSERT_TRUE(host::attach_server_open(server, path, error)) << error;
  auto idle = [&] {  // a second's sleep, woken by nothing
    now += kSecond;
    std::vector<pollfd> fds;
    host::attach_server_poll_add(server, fds);
    ASSERT_GE(poll(fds.data(), fds.size(), 0), 0);
    host::attach_server_poll_seen(server, fds, now);
  };
  int a = attach();
  service();
  ASSERT_EQ(server.clients.size(), 1u);
  received(a);

  idle();
  int b = attach();
  send_bytes(a, host::attach_message(host::AttachMessage::keys, "q"));
  now += 1;
  host::attach_server_service(server, now);
  EXPECT_EQ(server.clients.size(), 1u) << "accepted though the poll saw nobody coming";
  EXPECT_FALSE(pc::keyboard_has_key()) << "read though the poll saw nothing";

  idle();
  now += 1;
  host::attach_server_service(server, now);
  EXPECT_EQ(server.clients.size(), 2u);
  ASSERT_TRUE(pc::keyboard_has_key());
  EXPECT_EQ(testing_pc::read_key(), 0x1071);
  close(a);
  close(b);
}

TEST_F(AttachServerTest, APeerThatSpeaksSomethingElseIsLetGo) {
  std::string error;
  ASSERT_TRUE(host::attach_server_open(server, path, error)) << error;
  int fd = attach();
  send_bytes(fd, "GET / HTTP/1.0\r\n\r\n");
  service();
  EXPECT_EQ(server.clients.size(), 0u);
  std::string got = received(fd);
  EXPECT_EQ(got.substr(got.size() - 3), "EOF");
  close(fd);
}

TEST_F(AttachServerTest, AConsoleOfAnotherUserSeesNothingEvenWhenTheSocketIsOpenedByHand) {
  std::string error;
  ASSERT_TRUE(host::attach_server_open(server, path, error)) << error;
  show("THE BOARD");
  ASSERT_EQ(chmod(folder.path().c_str(), 0711), 0);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  int other = testing_pc::socket_of_user(testing_pc::kNodeUserA, [this] {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = address();
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    return fd;
  });
  if (other < 0) GTEST_SKIP() << "a console of another user needs the superuser to be made";
  send_bytes(other, host::attach_size_message(25, 80));
  int own = attach();
  service();
  EXPECT_EQ(received(other), "EOF");
  EXPECT_EQ(server.clients.size(), 1u);
  EXPECT_NE(received(own).find("THE BOARD"), std::string::npos) << "the node's own user is served";
  close(other);
  close(own);
}

TEST(AttachProtocol, MessagesWholeAndInPieces) {
  std::string stream = host::attach_size_message(30, 100) +
                       host::attach_message(host::AttachMessage::keys, std::string(1500, 'k')) +
                       host::attach_message(host::AttachMessage::repaint);
  // The same messages whether the bytes come at once or one at a time.
  for (size_t step : {stream.size(), size_t{1}}) {
    std::string buffer, keys;
    int rows = 0, cols = 0, repaints = 0;
    for (size_t at = 0; at < stream.size(); at += step) {
      buffer += stream.substr(at, step);
      host::AttachMessage type{};
      std::string payload;
      while (host::attach_take_message(buffer, type, payload) == host::AttachTake::message) {
        if (type == host::AttachMessage::size) host::attach_size_of(payload, rows, cols);
        if (type == host::AttachMessage::keys) keys += payload;
        if (type == host::AttachMessage::repaint) ++repaints;
      }
    }
    EXPECT_EQ(rows, 30);
    EXPECT_EQ(cols, 100);
    EXPECT_EQ(keys, std::string(1500, 'k'));
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(buffer.empty());
  }
  std::string bad = std::string("S\x00\x03", 3) + "abc";  // a size is four bytes
  host::AttachMessage type{};
  std::string payload;
  EXPECT_EQ(host::attach_take_message(bad, type, payload), host::AttachTake::bad);
}

// A console's terminal type reaches a program's environment only when it is a name.
TEST(AttachProtocol, OnlyATerminalTypeNameIsTaken) {
  const struct {
    std::string type;
    bool ok;
  } cases[] = {
      {"xterm-256color", true},
      {"screen.xterm-new", true},
      {"rxvt+unicode_x", true},
      {std::string(64, 'x'), true},
      {"", false},
      {std::string(65, 'x'), false},
      {"xterm;reboot", false},
      {"a b", false},
      {"x\nPATH=/", false},
      {"../x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(host::attach_terminal_type_ok(c.type), c.ok) << c.type;
}

}  // namespace
