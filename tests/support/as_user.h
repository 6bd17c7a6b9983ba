// Parts of a test run as a user without the superuser's rights: the superuser reads and writes
// past every file permission, so what an ordinary node's user meets is seen only as one.
#pragma once
#include <sys/types.h>

#include <functional>
#include <vector>

namespace testing_pc {

// Users without an account on the machine: the players of two nodes sharing a folder.
constexpr uid_t kNodeUserA = 4321;
constexpr uid_t kNodeUserB = 4322;

bool running_as_root();

enum class AsUser { ran, cannot_switch };

// As the superuser: fn runs in a forked child that has become uid, with primary group gid and
// these supplementary groups, and whatever it records as a failure fails the test. Otherwise fn
// runs here, as the user the test runs as. cannot_switch: the child could not become the user.
AsUser run_as_user(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                   const std::function<void()>& fn);

// As the superuser: a socket that make opens in a child run as uid (with primary group uid and
// no others), handed back here open; the kernel keeps it the child's (its peer credentials, the
// owner of a file it bound). -1 when not the superuser or the child could not become the user.
int socket_of_user(uid_t uid, const std::function<int()>& make);

}  // namespace testing_pc
