// Who a console and a node trust: the rule of users, and the folders a node serves from.
#include "host/attach/peer_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/attach/folder_check.h"
#include "support/as_user.h"
#include "support/scratch_folder.h"

namespace {

using host::NodeTrust;
constexpr uid_t kRoot = 0, kBbs = 1001, kMallory = 1002;

TEST(PeerCheck, AConsoleTrustsItsOwnUsersNodeAndRootAPathNobodyElseControls) {
  struct Case {
    uid_t self, peer, socket_owner, folder_owner;
    NodeTrust expected;
  } cases[] = {
      {kBbs, kBbs, kMallory, kMallory, NodeTrust::trusted},  // one's own node, wherever
      {kRoot, kRoot, kMallory, kMallory, NodeTrust::trusted},
      {kBbs, kMallory, kMallory, kMallory, NodeTrust::other_user},
      {kBbs, kRoot, kRoot, kRoot, NodeTrust::other_user},  // only root itself trusts others
      {kRoot, kBbs, kBbs, kBbs, NodeTrust::trusted},        // the BBS user's node in its folder
      {kRoot, kMallory, kBbs, kBbs, NodeTrust::socket_not_theirs},
      {kRoot, kMallory, kMallory, kRoot, NodeTrust::folder_not_theirs},  // planted in /srv/x
      {kRoot, kMallory, kMallory, kBbs, NodeTrust::folder_not_theirs},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::node_trust(c.self, c.peer, c.socket_owner, c.folder_owner), c.expected)
        << "self " << c.self << ", peer " << c.peer << ", socket " << c.socket_owner
        << ", folder " << c.folder_owner;
  }
}

TEST(FolderCheck, TheFolderOfAPath) {
  EXPECT_EQ(host::folder_of("/srv/x/node.sock"), "/srv/x");
  EXPECT_EQ(host::folder_of("/srv/x//node.sock"), "/srv/x");
  EXPECT_EQ(host::folder_of("/node.sock"), "/");
  EXPECT_EQ(host::folder_of("node.sock"), ".");
  EXPECT_EQ(host::folder_of("run/node.sock"), "run");
}

TEST(FolderCheck, ANodeServesOnlyFromAFolderNobodyElseMayChange) {
  testing_pc::ScratchFolder folder;
  std::string dir = folder.path() + "/run";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  std::string path = dir + "/node.sock";
  struct Case {
    mode_t mode;
    const char* refusal;  // nullptr: served
  } cases[] = {
      {0700, nullptr},
      {0755, nullptr},
      {01777, nullptr},  // as /tmp: only a file's owner may remove it
      {01770, nullptr},
      {0777, "(its group and all users may write it, and it has no sticky bit)"},
      {0770, "(its group may write it, and it has no sticky bit)"},
      {0702, "(all users may write it, and it has no sticky bit)"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chmod(dir.c_str(), c.mode), 0);
    std::string reason;
    bool safe = host::socket_folder_safe(path, reason);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(safe) << std::oct << c.mode << ": " << reason;
    } else {
      EXPECT_FALSE(safe) << std::oct << c.mode;
      EXPECT_NE(reason.find("its folder " + dir + " may be changed by other users " + c.refusal),
                std::string::npos)
          << reason;
    }
  }
  std::string reason;
  EXPECT_FALSE(host::socket_folder_safe(dir + "/gone/node.sock", reason));
  EXPECT_NE(reason.find("cannot be looked at: No such file or directory"), std::string::npos)
      << reason;

  // A folder of another user's: its owner may remove the socket, sticky or not.
  if (!testing_pc::running_as_root()) GTEST_SKIP() << "only the superuser can give a folder away";
  ASSERT_EQ(chmod(dir.c_str(), 01755), 0);
  ASSERT_EQ(chown(dir.c_str(), testing_pc::kNodeUserA, testing_pc::kNodeUserA), 0);
  EXPECT_FALSE(host::socket_folder_safe(path, reason));
  EXPECT_NE(reason.find("belongs to uid " + std::to_string(testing_pc::kNodeUserA) +
                        ", who may replace the socket"),
            std::string::npos)
      << reason;
  // Its owner counts, not its group: root's group gives it no trust.
  ASSERT_EQ(chown(dir.c_str(), testing_pc::kNodeUserA, 0), 0);
  EXPECT_FALSE(host::socket_folder_safe(path, reason));
}

}  // namespace
