// The server's folder is its own user's alone: one that others may write, that belongs to another
// user, or where another user has put a link in place of the table or a bulletin, is refused at
// start with the folder and why, before any door writes through it. A link the server's own user
// made on purpose still serves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "caller.h"
#include "door_server.h"
#include "shell_run.h"
#include "support/as_user.h"
#include "support/scratch_folder.h"

namespace {

using e2e::Caller;
using e2e::DoorServer;

constexpr uid_t kNobody = 65534;

// The server's answer at start for a folder made ready by `plant`; it listens nowhere it could.
e2e::ShellOutput serve_from(const std::string& folder) {
  testing_pc::write_file("server.conf",
                         "[server]\nrlogin = \"192.0.2.1:513\"\nfolder = \"" + folder + "\"\n");
  return e2e::shell(std::string("'") + ZIDIVOZO_BINARY + "' --serve server.conf 2>&1");
}

TEST(ServerFolder, OneOthersMayChangeIsRefusedAtStart) {
  if (!testing_pc::running_as_root()) GTEST_SKIP() << "needs the superuser to make others' files";
  struct Case {
    const char* what;
    void (*plant)(const std::string& folder);
    const char* said;  // after "zidivozo: "
  } cases[] = {
      {"written by all", [](const std::string& f) { chmod(f.c_str(), 0777); },
       "the folder FOLDER may be written by all users (mode 0777)"},
      {"written by its group", [](const std::string& f) { chmod(f.c_str(), 0770); },
       "the folder FOLDER may be written by its group (mode 0770)"},
      {"another user's", [](const std::string& f) { ASSERT_EQ(chown(f.c_str(), kNobody, -1), 0); },
       "the folder FOLDER belongs to nobody, not to the server's user root"},
      {"a table link another user made",
       [](const std::string& f) {
         ASSERT_EQ(symlink("/etc/zidivozo-test-elsewhere", (f + "/roravoro.scr").c_str()), 0);
         ASSERT_EQ(lchown((f + "/roravoro.scr").c_str(), kNobody, -1), 0);
       },
       "FOLDER/roravoro.scr is a link nobody made"},
      {"a bulletin link another user made",
       [](const std::string& f) {
         ASSERT_EQ(symlink("/tmp/elsewhere.ans", (f + "/SCORES.ANS").c_str()), 0);
         ASSERT_EQ(lchown((f + "/SCORES.ANS").c_str(), kNobody, -1), 0);
       },
       "FOLDER/SCORES.ANS is a link nobody made"},
      {"a node folder all may write",
       [](const std::string& f) {
         ASSERT_EQ(mkdir((f + "/node2").c_str(), 0700), 0);
         chmod((f + "/node2").c_str(), 0777);
       },
       "the folder FOLDER/node2 may be written by all users (mode 0777)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_pc::ScratchFolder scratch;
    const std::string folder = scratch.path() + "/doors";
    ASSERT_EQ(mkdir(folder.c_str(), 0750), 0);
    c.plant(folder);
    const e2e::ShellOutput out = serve_from(folder);
    std::string said = c.said;
    said.replace(said.find("FOLDER"), 6, folder);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.text.rfind("zidivozo: " + said, 0), 0u) << out.text;
  }
}

// A table the sysop keeps elsewhere on purpose, by a link of the server's user's own in its
// folder, takes the nodes' results.
TEST(ServerFolder, ATableLinkTheServersUserMadeServes) {
  DoorServer s;
  ASSERT_EQ(mkdir(s.folder.c_str(), 0750), 0);
  ASSERT_EQ(mkdir((s.dir + "/tables").c_str(), 0750), 0);
  ASSERT_EQ(symlink((s.dir + "/tables/roravoro.scr").c_str(), (s.folder + "/roravoro.scr").c_str()),
            0);
  e2e::server_configure(s, "nodes = 1", R"(
[[board]]
tag = "CD"
name = "Charlie Delta"
from = ["127.0.0.1"]
)");
  // On real time: the blast's marks are foreseen from the wall clock's second the bombs are laid.
  ASSERT_TRUE(e2e::server_start(s, {e2e::kRealClock})) << e2e::server_log(s);
  Caller c;
  std::string why;
  ASSERT_TRUE(e2e::call_and_blast(s, c, e2e::rlogin_bytes("", "[CD]Ada", "ansi"), 8, why)) << why;
  EXPECT_TRUE(testing_pc::file_exists(s.dir + "/tables/roravoro.scr")) << e2e::server_log(s);
}

}  // namespace
