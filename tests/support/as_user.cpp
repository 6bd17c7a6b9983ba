#include "support/as_user.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace testing_pc {
namespace {

constexpr int kCannotSwitch = 77;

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

}  // namespace testing_pc
