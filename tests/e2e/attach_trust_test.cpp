// Who a headless node's screen and a sysop's keys are for: a console that finds another user's
// listener at the node's path sends it nothing, and a node will not serve from a folder that
// other users may change.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "pty_harness.h"
#include "sample_door_test.h"
#include "support/as_user.h"

namespace {

using e2e::PtyRun;
using testing_pc::kNodeUserA;

struct AttachTrust : e2e::SampleDoorTest {
  std::string run_dir = dir + "/run";
  std::string socket_path = run_dir + "/node.sock";

  // The shared folder the node's socket is meant to stand in, open to other users' eyes.
  void make_run_dir(mode_t mode) {
    ASSERT_EQ(chmod(dir.c_str(), 0711), 0);
    ASSERT_EQ(mkdir(run_dir.c_str(), 0700), 0);
    ASSERT_EQ(chmod(run_dir.c_str(), mode), 0);
  }
  // Another user's program listening at the node's path; -1 when it cannot be made.
  int planted_listener() {
    return testing_pc::socket_of_user(kNodeUserA, [this] {
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      socket_path.copy(addr.sun_path, sizeof addr.sun_path - 1);
      if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0)
        return -1;
      return fd;
    });
  }
  // What the listener's first caller sent before it went away, waiting at most timeout_ms for
  // it to hang up; "NOBODY" when nobody called.
  static std::string first_caller_sent(int listener, int timeout_ms) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return "NOBODY";
    timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) got.append(buf, static_cast<size_t>(n));
    close(fd);
    return got;
  }
};

TEST_F(AttachTrust, AConsoleSendsNothingToAnotherUsersListenerInASharedFolder) {
  make_run_dir(0777);  // root's, open to all: anyone may plant a socket in it
  int listener = planted_listener();
  if (listener < 0) GTEST_SKIP() << "another user's listener needs the superuser to be planted";

  ASSERT_TRUE(e2e::pty_start(run, {"--attach", socket_path}, dir));
  ASSERT_TRUE(e2e::pty_wait_exit(run, 5000));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("will not attach to " + socket_path + ": it is served by uid " +
                            std::to_string(kNodeUserA) + ", process "),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("but its folder " + run_dir +
                            " belongs to user root (uid 0), so another user may have put the "
                            "socket there"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("\x1b["), std::string::npos) << "the terminal was never taken over";
  EXPECT_TRUE(e2e::pty_same_modes(run.modes_at_start, e2e::pty_modes(run)));
  EXPECT_EQ(first_caller_sent(listener, 5000), "") << "the console called and sent nothing";
  close(listener);
}

TEST_F(AttachTrust, RootAttachesToANodeOfAUserInThatUsersOwnFolder) {
  make_run_dir(0700);
  ASSERT_EQ(chown(run_dir.c_str(), kNodeUserA, kNodeUserA), 0);
  int listener = planted_listener();
  if (listener < 0) GTEST_SKIP() << "another user's listener needs the superuser to be made";

  ASSERT_TRUE(e2e::pty_start(run, {"--attach", socket_path}, dir));
  // The console says its size first; the stand-in node hangs up once it has read that.
  int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  for (int i = 0; i < 100 && fd < 0; ++i) {
    e2e::pty_read_until(run, "\x01", 50);
    fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  }
  ASSERT_GE(fd, 0) << run.output;
  char buf[5] = {};
  EXPECT_EQ(recv(fd, buf, sizeof buf, MSG_WAITALL), 5);
  EXPECT_EQ(std::string(buf, 5), std::string("S\0\4\0\31", 5)) << "the console's size, 25 rows";
  close(fd);
  ASSERT_TRUE(e2e::pty_wait_exit(run, 5000));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find("has ended its run"), std::string::npos) << run.output;
  close(listener);
}

TEST_F(AttachTrust, ANodeWillNotServeFromAFolderOthersMayChange) {
  make_run_dir(0777);
  ASSERT_TRUE(e2e::pty_start(run, {"game.cfg"}, dir, {"ZIDIVOZO_DISPLAY=unix:" + socket_path}));
  ASSERT_TRUE(e2e::pty_wait_exit(run, 5000));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("will not serve the screen on " + socket_path + ": its folder " +
                            run_dir + " may be changed by other users (its group and all users "
                            "may write it, and it has no sticky bit)"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(exists("run/node.sock"));
  EXPECT_FALSE(exists("doorbusy.fil")) << "refused before the door was taken";
}

}  // namespace
