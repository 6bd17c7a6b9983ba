// make run-remote, the sysop's way to be the caller: a port another program holds ends it at once
// with one line and a failure of make; a caller who comes and hangs up is no failure of make.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "caller.h"
#include "pty_harness.h"
#include "shell_run.h"
#include "support/scratch_folder.h"

namespace {

// make run-remote with the door of this build, on this port and in this folder, without building
// anything, in a process group of its own so that a run that never ends can be ended whole. The
// target runs the door's own binary, so these runs keep real time.
struct Make {
  pid_t pid = -1;
  int out = -1;
  std::string text;
  int status = -1;
};

void make_start(Make& m, const std::string& dir, int port) {
  const std::string command =
      std::string("exec make -s -C '" ZIDIVOZO_SOURCE_DIR
                  "' -o door run-remote BUILD='" ZIDIVOZO_BUILD_DIR "' REMOTE_DIR='") +
      dir + "' REMOTE=127.0.0.1:" + std::to_string(port) + " </dev/null 2>&1";
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  m.pid = fork();
  ASSERT_GE(m.pid, 0);
  if (m.pid == 0) {
    setpgid(0, 0);
    dup2(p[1], 1);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(m.pid, m.pid);
  close(p[1]);
  m.out = p[0];
}

// Reads make's output until it ends; after timeout_ms its whole group is ended.
void make_finish(Make& m, int timeout_ms) {
  const int64_t end = e2e::now_ms() + timeout_ms;
  for (;;) {
    const int64_t left = end - e2e::now_ms();
    if (left <= 0) {
      kill(-m.pid, SIGKILL);
      ADD_FAILURE() << "make run-remote did not end";
      break;
    }
    pollfd p{m.out, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(m.out, buf, sizeof buf);
    if (n <= 0) break;
    m.text.append(buf, static_cast<size_t>(n));
  }
  close(m.out);
  int status = 0;
  waitpid(m.pid, &status, 0);
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct RunRemote : ::testing::Test {
  void SetUp() override {
    if (e2e::shell("command -v make >/dev/null").status != 0) GTEST_SKIP() << "no make here";
  }
  testing_pc::ScratchFolder folder;
  std::string dir = folder.path() + "/run-remote";
};

TEST_F(RunRemote, APortAlreadyTakenFailsMakeWithOneLine) {
  int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(taken, 1), 0);
  socklen_t len = sizeof a;
  getsockname(taken, reinterpret_cast<sockaddr*>(&a), &len);
  const std::string port = std::to_string(ntohs(a.sin_port));

  Make make;
  make_start(make, dir, ntohs(a.sin_port));
  make_finish(make, 20000);
  close(taken);
  EXPECT_NE(make.status, 0) << make.text;
  const std::string line = "zidivozo: ZIDIVOZO_COM1=listen:127.0.0.1:" + port +
                           ",telnet,utf8: cannot be opened: cannot listen on 127.0.0.1:" + port +
                           ": Address already in use\n";
  const size_t at = make.text.find(line);
  ASSERT_NE(at, std::string::npos) << make.text;
  EXPECT_EQ(make.text.find("zidivozo:", at + 1), std::string::npos) << make.text;
}

TEST_F(RunRemote, ACallerWhoHangsUpIsNoFailureOfMake) {
  const int port = e2e::free_tcp_port();
  Make make;
  make_start(make, dir, port);
  e2e::Caller caller;
  EXPECT_TRUE(e2e::caller_connect(caller, port, 20000));
  EXPECT_TRUE(e2e::caller_wait_screen(caller, "p r e s e n t s", 20000));
  e2e::caller_hang_up(caller);
  make_finish(make, 20000);
  EXPECT_EQ(make.status, 0) << make.text;
}

}  // namespace
