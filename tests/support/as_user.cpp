#include "support/as_user.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace testing_pc {
namespace {

constexpr int kCannotSwitch = 77;

void send_descriptor(int over, int fd) {
  char byte = 0;
  iovec iov{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
  if (sendmsg(over, &msg, 0) != 1) ADD_FAILURE() << "cannot hand the socket over";
}

int receive_descriptor(int over) {
  char byte = 0;
  iovec iov{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  if (recvmsg(over, &msg, MSG_DONTWAIT) != 1) return -1;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  if (c == nullptr || c->cmsg_type != SCM_RIGHTS) return -1;
  int fd = -1;
  std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
  return fd;
}

}  // namespace

bool running_as_root() {
  return geteuid() == 0;
}

AsUser run_as_user(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                   const std::function<void()>& fn) {
  if (!running_as_root()) {
    fn();
    return AsUser::ran;
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return AsUser::ran;
  }
  if (pid == 0) {
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(gid) != 0 || setuid(uid) != 0 ||
        geteuid() != uid)
      _exit(kCannotSwitch);
    int code = 0;
    try {
      fn();
      code = ::testing::Test::HasFailure() ? 1 : 0;
    } catch (...) {
      ADD_FAILURE() << "an exception left the part run as user " << uid;
      code = 1;
    }
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotSwitch) return AsUser::cannot_switch;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the part run as user " << uid << " failed (its messages are above)";
  return AsUser::ran;
}

int socket_of_user(uid_t uid, const std::function<int()>& make) {
  if (!running_as_root()) return -1;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  AsUser ran = run_as_user(uid, uid, {}, [&] {
    int fd = make();
    if (fd < 0) {
      ADD_FAILURE() << "user " << uid << " could not open the socket: " << std::strerror(errno);
      return;
    }
    send_descriptor(pair[1], fd);
  });
  close(pair[1]);
  int fd = ran == AsUser::ran ? receive_descriptor(pair[0]) : -1;
  close(pair[0]);
  return fd;
}

}  // namespace testing_pc
