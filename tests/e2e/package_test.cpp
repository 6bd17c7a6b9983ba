// Installing the door: cmake --install into a prefix, and the Debian package unpacked into a
// scratch root; either way the installed binary runs, and the manual page and the examples are
// where a sysop looks for them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell_run.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using Output = e2e::ShellOutput;

// What the command wrote to standard output and standard error.
Output shell(const std::string& command) {
  return e2e::shell(command + " 2>&1");
}

std::string quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

// Under root/usr: the binary runs --version, the manual page in section 6, every example.
void expect_installed(const fs::path& usr) {
  Output version = shell(quoted(usr / "bin" / "zidivozo") + " --version");
  EXPECT_EQ(version.status, 0) << version.text;
  EXPECT_EQ(version.text.rfind("ZIDIVOZO! 3.1\nbuild " ZIDIVOZO_VERSION, 0), 0u) << version.text;
  EXPECT_TRUE(fs::is_regular_file(usr / "share" / "man" / "man6" / "zidivozo.6"));
  fs::path examples = fs::path(ZIDIVOZO_SOURCE_DIR) / "examples";
  for (const auto& e : fs::directory_iterator(examples)) {
    EXPECT_TRUE(
        fs::is_regular_file(usr / "share" / "doc" / "zidivozo" / "examples" / e.path().filename()))
        << e.path().filename();
  }
}

TEST(Package, InstallIntoAPrefix) {
  testing_pc::ScratchFolder scratch;
  fs::path usr = fs::path(scratch.path()) / "usr";
  Output install = shell(std::string("'") + ZIDIVOZO_CMAKE +
                         "' --install '" ZIDIVOZO_BUILD_DIR "' --prefix " + quoted(usr));
  ASSERT_EQ(install.status, 0) << install.text;
  expect_installed(usr);
}

TEST(Package, DebianPackageInstallsIntoAScratchRoot) {
  if (shell("command -v dpkg-deb").status != 0) GTEST_SKIP() << "no dpkg-deb on this machine";
  testing_pc::ScratchFolder scratch;
  fs::path out = fs::path(scratch.path()) / "out";
  Output pack =
      shell(std::string("'") + ZIDIVOZO_CPACK +
            "' -G DEB --config '" ZIDIVOZO_BUILD_DIR "/CPackConfig.cmake' -B " + quoted(out));
  ASSERT_EQ(pack.status, 0) << pack.text;
  std::vector<fs::path> debs;
  for (const auto& e : fs::directory_iterator(out))
    if (e.path().extension() == ".deb") debs.push_back(e.path());
  ASSERT_EQ(debs.size(), 1u) << pack.text;
  EXPECT_EQ(debs[0].filename().string().rfind("zidivozo_" ZIDIVOZO_VERSION "_", 0), 0u) << debs[0];

  // What dpkg reads before it installs: the name, the version, and what it needs on a fresh
  // machine (the C and C++ runtimes).
  Output fields = shell("dpkg-deb -f " + quoted(debs[0]) + " Package Version Section Depends");
  ASSERT_EQ(fields.status, 0) << fields.text;
  EXPECT_NE(fields.text.find("Package: zidivozo\n"), std::string::npos) << fields.text;
  EXPECT_NE(fields.text.find("Version: " ZIDIVOZO_VERSION "\n"), std::string::npos) << fields.text;
  EXPECT_NE(fields.text.find("Section: games\n"), std::string::npos) << fields.text;
  EXPECT_NE(fields.text.find("libc6"), std::string::npos) << fields.text;
  EXPECT_NE(fields.text.find("libstdc++6"), std::string::npos) << fields.text;

  fs::path root = fs::path(scratch.path()) / "root";
  Output unpack = shell("dpkg-deb -x " + quoted(debs[0]) + " " + quoted(root));
  ASSERT_EQ(unpack.status, 0) << unpack.text;
  expect_installed(root / "usr");
}

}  // namespace
