// Wires that make their own connection (tcp:, listen:), a serial device, and wires that cannot
// be opened.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "host/process/signals.h"
#include "host/wire/serial_device_wire.h"
#include "host/wire/stderr_wire.h"
#include "support/wire_fixture.h"

namespace {

using namespace wire_testing;

int connect_to(int port) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);  // completes into the backlog
  return s;
}

// Whether a connection to the port is refused.
bool refused(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool r = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno == ECONNREFUSED;
  close(s);
  return r;
}

struct WaitHooks : ::testing::Test {
  void TearDown() override { host::wire_wait_hooks({}, {}); }
};

using ListenWire = WaitHooks;

TEST_F(ListenWire, TakesOneCallerAndStopsListening) {
  int port = 0;
  int caller = -1;
  bool ended = false;
  // The caller rings while the wire waits, on the port the system chose for it.
  host::wire_wait_hooks([&] { caller = connect_to(port = listening_port()); },
                        [&] { ended = true; });
  auto w = make_wire("listen:127.0.0.1:0", "ZIDIVOZO_COM1");
  ::testing::internal::CaptureStderr();
  bool opened = w->open();
  std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened);
  ASSERT_NE(port, 0);
  EXPECT_TRUE(ended);
  EXPECT_EQ(said, "zidivozo: ZIDIVOZO_COM1=listen:127.0.0.1:0: waiting for a caller on 127.0.0.1:" +
                      std::to_string(port) + "\n");
  EXPECT_TRUE(refused(port));  // the listening socket is closed once the caller is in
  EXPECT_TRUE(w->inputs().dcd);

  write_all(caller, "hello");
  EXPECT_EQ(pump_in(*w, 5), "hello");
  door_sends(*w, "welcome");
  ASSERT_TRUE(pump_out(*w));
  EXPECT_EQ(read_n(caller, 7), "welcome");

  // Lowering DTR after raising it hangs the caller up.
  w->set_outputs(true, true);
  w->set_outputs(false, true);
  EXPECT_FALSE(w->inputs().dcd);
  EXPECT_TRUE(reads_eof(caller));
  close(caller);
}

// An empty host is every address: the door says it waits on the wildcard address, not on
// loopback, and a caller on loopback gets in.
TEST_F(ListenWire, AnEmptyHostListensOnEveryAddress) {
  int port = 0;
  int caller = -1;
  host::wire_wait_hooks([&] { caller = connect_to(port = listening_port()); }, {});
  auto w = make_wire("listen::0", "ZIDIVOZO_COM1");
  ::testing::internal::CaptureStderr();
  bool opened = w->open();
  std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened);
  ASSERT_NE(port, 0);
  const std::string waiting = "zidivozo: ZIDIVOZO_COM1=listen::0: waiting for a caller on ";
  const std::string p = ":" + std::to_string(port) + "\n";
  EXPECT_TRUE(said == waiting + "0.0.0.0" + p || said == waiting + "[::]" + p) << said;
  write_all(caller, "in");
  EXPECT_EQ(pump_in(*w, 2), "in");
  w->close();
  close(caller);
}

TEST_F(ListenWire, TheCallerHangingUpDropsTheCarrier) {
  int caller = -1;
  host::wire_wait_hooks([&] { caller = connect_to(listening_port()); }, {});
  auto w = make_wire("listen:127.0.0.1:0,telnet");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(w->open());
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(pump_out(*w));
  EXPECT_EQ(read_n(caller, 12).size(), 12u);  // the telnet opening
  close(caller);
  EXPECT_TRUE(pump_until(*w, [&] { return !w->inputs().dcd; }));
}

// In a child process, since a break stays for the process's life: a SIGTERM while the wire
// waits for its caller ends the wait, the wire is not opened and the break is still the door's.
TEST(ListenWireSignal, SigtermEndsTheWait) {
  pid_t pid = fork();
  if (pid == 0) {
    host::signals_install();
    host::wire_wait_hooks([] { raise(SIGTERM); }, {});
    auto w = make_wire("listen:127.0.0.1:0");
    bool opened = w->open();
    bool carrier = w->inputs().dcd;
    _exit(!opened && !carrier && host::signals_break_pending() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

struct Listener : ::testing::Test {
  int listener = -1, port = 0;
  void SetUp() override {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  void TearDown() override { close(listener); }
};

TEST_F(Listener, TcpConnectsOutAndClosesItsOwnSocketAtTheEnd) {
  auto w = make_wire("tcp:127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(w->open());
  int bbs = accept(listener, nullptr, nullptr);
  ASSERT_GE(bbs, 0);
  write_all(bbs, "key");
  EXPECT_EQ(pump_in(*w, 3), "key");
  door_sends(*w, "farewell");
  w->close();  // the last output leaves before the socket is closed
  EXPECT_EQ(read_n(bbs, 8), "farewell");
  EXPECT_TRUE(reads_eof(bbs));
  close(bbs);
}

// A wire that cannot be opened says so, with its name, once; its port has no carrier.
TEST(UnopenableWire, IsReportedWithItsNameAndTheReason) {
  const int closed_fd = 1000;  // high enough that capturing standard error does not take it
  close(closed_fd);
  int port = free_port();
  const std::pair<std::string, std::string> kCases[] = {
      {"fd:" + std::to_string(closed_fd),
       "descriptor " + std::to_string(closed_fd) + " is not open"},
      {"/nonexistent/ttyS9", "No such file or directory"},
      {"/dev/null", "not a serial device"},
      {"tcp:127.0.0.1:" + std::to_string(port),
       "cannot connect to 127.0.0.1:" + std::to_string(port) + ": Connection refused"},
      {"tcp:no-such-host.invalid:23", "cannot find no-such-host.invalid"},
      {"listen:192.0.2.1:" + std::to_string(port), "cannot listen on 192.0.2.1:"},
  };
  for (const auto& [name, reason] : kCases) {
    SCOPED_TRACE(name);
    auto w = make_wire(name, "ZIDIVOZO_COM2");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(w->open());
    EXPECT_FALSE(w->open());  // asked again: no second try, no second report
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("zidivozo: ZIDIVOZO_COM2=" + name + ": cannot be opened: ", 0), 0u)
        << said;
    EXPECT_NE(said.find(reason), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    pc::ModemInputs in = w->inputs();
    EXPECT_FALSE(in.dcd || in.cts || in.dsr || in.ri);
    EXPECT_EQ(w->send_room(), host::kWireOutputCap);  // what is sent goes nowhere, at once
  }
}

TEST(UnopenableWire, IsNotReportedWhenStandardErrorIsThatWire) {
  ::testing::internal::CaptureStderr();  // standard error is now a file
  char path[512] = {};
  ssize_t n = readlink("/proc/self/fd/2", path, sizeof path - 1);
  ASSERT_GT(n, 0);
  {
    auto w = make_wire(path);  // a file, not a serial device: it cannot be opened
    EXPECT_TRUE(host::stderr_among_wires());
    EXPECT_FALSE(w->open());
  }
  EXPECT_FALSE(host::stderr_among_wires());
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "");
}

TEST(StderrWire, ComparesTheDescriptorsFiles) {
  EXPECT_FALSE(host::stderr_among_wires());
  {
    auto w = make_wire("fd:" + std::to_string(2));  // by name alone, before it is opened
    EXPECT_TRUE(host::stderr_among_wires());
  }
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  auto w = make_wire("fd:" + std::to_string(sv[0]));
  ASSERT_TRUE(w->open());
  EXPECT_FALSE(host::stderr_among_wires());
  w->close();
  close(sv[0]);
  close(sv[1]);
}

struct SerialPty : ::testing::Test {
  int master = -1, slave = -1;
  std::string path;
  void SetUp() override {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    path = ttyname(slave);
  }
  void TearDown() override {
    close(master);
    close(slave);
  }
};

TEST_F(SerialPty, ADeviceIsRawWithClocalAndGivenBackAsFound) {
  termios found{};
  ASSERT_EQ(tcgetattr(slave, &found), 0);
  speed_t speed = cfgetospeed(&found);
  auto w = make_wire(path, "ZIDIVOZO_COM1");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(w->open());
  // The sysop learns that this line will never show a hang-up.
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("zidivozo: ZIDIVOZO_COM1=" + path + ": answers no modem-line query: ", 0),
            0u)
      << said;
  EXPECT_NE(said.find("hang-up is never seen"), std::string::npos) << said;
  termios run{};
  ASSERT_EQ(tcgetattr(slave, &run), 0);
  EXPECT_FALSE(run.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(run.c_iflag & (IXON | IXOFF));
  EXPECT_TRUE(run.c_cflag & CLOCAL);
  EXPECT_EQ(cfgetospeed(&run), speed);
  // A pseudo-terminal has no modem lines: they show on.
  pc::ModemInputs in = w->inputs();
  EXPECT_TRUE(in.dcd && in.cts && in.dsr);
  w->set_outputs(true, true);

  // Breaks are marked in the input, so a real FF comes doubled and is taken once.
  EXPECT_TRUE(run.c_iflag & PARMRK);
  write_all(master, bytes({'q', 0x11, 0x13, 0xFF, 'z'}));
  EXPECT_EQ(pump_in(*w, 5), bytes({'q', 0x11, 0x13, 0xFF, 'z'}));
  EXPECT_FALSE(w->take_break());
  door_sends(*w, "ATH1\r");
  ASSERT_TRUE(pump_out(*w));
  EXPECT_EQ(read_n(master, 5), "ATH1\r");

  w->close();
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, found.c_lflag);
  EXPECT_EQ(after.c_iflag, found.c_iflag);
  EXPECT_EQ(after.c_cflag, found.c_cflag);
}

}  // namespace
