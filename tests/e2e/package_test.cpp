// Building and installing the door: cmake --install into a prefix, and the Debian package unpacked
// into a scratch root; either way the installed binary runs, and the manual page and the examples
// are where a sysop looks for them. The package passes Debian's checker, and none of it needs a
// test framework.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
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

// The documentation's Markdown pages as the source tree has them: the README and doc/*.md.
std::vector<fs::path> doc_pages() {
  std::vector<fs::path> pages{"README.md"};
  for (const auto& e : fs::directory_iterator(fs::path(ZIDIVOZO_SOURCE_DIR) / "doc"))
    if (e.path().extension() == ".md") pages.push_back("doc" / e.path().filename());
  return pages;
}

// Every link from one page to another file ([text](path), a web address or an anchor aside)
// leads to a file beside it, in the folder `top` that holds the pages.
void expect_links_hold(const fs::path& top) {
  const std::regex link(R"(\]\(([^()#\s]+)(#[^()\s]*)?\))");
  for (const fs::path& page : doc_pages()) {
    const std::string text = testing_pc::read_file((top / page).string());
    ASSERT_FALSE(text.empty()) << top / page;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), link); m != std::sregex_iterator();
         ++m) {
      const std::string target = (*m)[1];
      if (target.find("://") != std::string::npos) continue;
      EXPECT_TRUE(fs::is_regular_file(top / page.parent_path() / target))
          << top / page << " links " << target;
    }
  }
}

// Under root/usr: the program among the games runs --version, the manual page in section 6
// (compressed, as man reads it), the copyright, the changelog and every example, the door
// commands executable and naming the program where it is once installed, under named_usr.
void expect_installed(const fs::path& usr, const fs::path& named_usr) {
  Output version = shell(quoted(usr / "games" / "zidivozo") + " --version");
  EXPECT_EQ(version.status, 0) << version.text;
  EXPECT_EQ(version.text.rfind("ZIDIVOZO! 3.1\nbuild " ZIDIVOZO_VERSION, 0), 0u) << version.text;
  fs::path page = usr / "share" / "man" / "man6" / "zidivozo.6.gz";
  Output unpacked = shell("gzip -dc " + quoted(page));
  EXPECT_EQ(unpacked.status, 0) << page;
  EXPECT_EQ(unpacked.text.rfind(".TH ZIDIVOZO 6 ", 0), 0u) << page;
  fs::path doc = usr / "share" / "doc" / "zidivozo";
  EXPECT_TRUE(fs::is_regular_file(doc / "copyright"));
  expect_links_hold(doc);
  // The changelog's latest entry is this version's.
  Output changes = shell("gzip -dc " + quoted(doc / "changelog.gz"));
  EXPECT_EQ(changes.text.rfind("zidivozo (" ZIDIVOZO_VERSION ") ", 0), 0u) << changes.text;
  fs::path examples = fs::path(ZIDIVOZO_SOURCE_DIR) / "examples";
  for (const auto& e : fs::directory_iterator(examples)) {
    EXPECT_TRUE(fs::is_regular_file(doc / "examples" / e.path().filename())) << e.path().filename();
  }
  const std::string program = "\nprogram='" + (named_usr / "games" / "zidivozo").string() + "'\n";
  for (const char* command : {"door-stdio.sh", "door-tcp.sh", "door-door32.sh", "door-serial.sh"}) {
    fs::path installed = doc / "examples" / command;
    fs::perms all_run = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    EXPECT_EQ(fs::status(installed).permissions() & all_run, all_run) << installed;
    EXPECT_NE(testing_pc::read_file(installed.string()).find(program), std::string::npos)
        << installed << " does not name " << program;
  }
  // The server's unit starts the program this install put there.
  const fs::path unit = doc / "examples" / "zidivozo-server.service";
  const std::string exec =
      "\nExecStart=" + (named_usr / "games" / "zidivozo").string() + " --serve ";
  EXPECT_NE(testing_pc::read_file(unit.string()).find(exec), std::string::npos)
      << unit << " does not start " << exec;
}

// Every path under /usr that the installed documentation names (the README and its pages, the
// samples' README, the manual page, the door commands) is one the package installs under root.
void expect_named_paths_installed(const fs::path& root) {
  const fs::path doc = root / "usr" / "share" / "doc" / "zidivozo";
  std::vector<fs::path> names = doc_pages();
  for (const char* name : {"examples/README.md", "examples/door-stdio.sh", "examples/door-tcp.sh",
                           "examples/door-door32.sh", "examples/door-serial.sh"})
    names.emplace_back(name);
  std::vector<std::pair<fs::path, std::string>> texts;
  for (const fs::path& name : names)
    texts.emplace_back(doc / name, testing_pc::read_file((doc / name).string()));
  // The manual page's hyphens are "\-" in its source.
  fs::path page = root / "usr" / "share" / "man" / "man6" / "zidivozo.6.gz";
  std::string roff = shell("gzip -dc " + quoted(page)).text;
  texts.emplace_back(page, std::regex_replace(roff, std::regex(R"(\\-)"), "-"));
  const std::regex named(R"(/usr/(games|share)(/[A-Za-z0-9_.-]+)*)");
  size_t paths = 0;
  for (const auto& [file, text] : texts) {
    ASSERT_FALSE(text.empty()) << file;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), named);
         m != std::sregex_iterator(); ++m, ++paths) {
      std::string path = m->str();
      while (path.back() == '.') path.pop_back();  // the end of a sentence
      EXPECT_TRUE(fs::exists(root / path.substr(1))) << file << " names " << path;
    }
  }
  EXPECT_GT(paths, 0u);
}

bool have(const char* tool) {
  return shell(std::string("command -v ") + tool).status == 0;
}

TEST(Package, DocumentationLinksHoldInTheSource) {
  expect_links_hold(ZIDIVOZO_SOURCE_DIR);
}

TEST(Package, InstallIntoAPrefix) {
  testing_pc::ScratchFolder scratch;
  fs::path usr = fs::path(scratch.path()) / "usr";
  Output install = shell(std::string("'") + ZIDIVOZO_CMAKE +
                         "' --install '" ZIDIVOZO_BUILD_DIR "' --prefix " + quoted(usr));
  ASSERT_EQ(install.status, 0) << install.text;
  expect_installed(usr, usr);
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
  expect_installed(root / "usr", "/usr");
  expect_named_paths_installed(root);

  // Debian's checker finds no error (E:) and no warning (W:) in it; its notes (I:) are advice.
  ASSERT_TRUE(have("lintian")) << "no lintian on this machine (apt-get install lintian)";
  Output lint = shell("lintian --no-cfg " + quoted(debs[0]));
  EXPECT_EQ(lint.status, 0) << lint.text;
  for (const char* kind : {"\nE: ", "\nW: "})
    EXPECT_EQ(("\n" + lint.text).find(kind), std::string::npos) << lint.text;
}

// make uninstall after make install into a prefix: nothing the install put there is left, its own
// documentation folder is gone, and what another program keeps in a shared folder stays.
TEST(Package, UninstallRemovesWhatInstallPut) {
  testing_pc::ScratchFolder scratch;
  fs::path usr = fs::path(scratch.path()) / "usr";
  testing_pc::write_file((usr / "games" / "another-game").string(), "#!/bin/sh\n");
  Output install = shell(std::string("'") + ZIDIVOZO_CMAKE +
                         "' --install '" ZIDIVOZO_BUILD_DIR "' --prefix " + quoted(usr));
  ASSERT_EQ(install.status, 0) << install.text;
  ASSERT_TRUE(fs::exists(usr / "games" / "zidivozo"));
  Output uninstall = shell(std::string("'") + ZIDIVOZO_CMAKE +
                           "' -DBUILD='" ZIDIVOZO_BUILD_DIR "' -DPREFIX=" + quoted(usr) +
                           " -P '" ZIDIVOZO_SOURCE_DIR "/cmake/uninstall.cmake'");
  ASSERT_EQ(uninstall.status, 0) << uninstall.text;
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(usr))
    if (!e.is_directory()) left.push_back(fs::relative(e.path(), usr).string());
  EXPECT_EQ(left, std::vector<std::string>{"games/another-game"});
  EXPECT_FALSE(fs::exists(usr / "share" / "doc" / "zidivozo"));

  // make uninstall runs it on the build's folder and the same PREFIX as make install.
  Output plan = shell("make -n -C '" ZIDIVOZO_SOURCE_DIR "' uninstall PREFIX=/opt/z");
  EXPECT_NE(plan.text.find("-DPREFIX=/opt/z -P cmake/uninstall.cmake"), std::string::npos)
      << plan.text;
}

// Without GoogleTest the door still configures for building and installing, and says in one line
// how to have the tests; asking for the tests without it is refused with that line.
TEST(Package, TheDoorNeedsNoTestFramework) {
  testing_pc::ScratchFolder scratch;
  auto configure = [&](const std::string& tests) {
    return shell(std::string("'") + ZIDIVOZO_CMAKE + "' -S '" ZIDIVOZO_SOURCE_DIR "' -B " +
                 quoted(fs::path(scratch.path()) / ("build-" + tests)) +
                 " -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DZIDIVOZO_TESTS=" + tests);
  };
  const std::string hint = "apt-get install libgtest-dev libgmock-dev";
  Output door = configure("AUTO");
  EXPECT_EQ(door.status, 0) << door.text;
  EXPECT_NE(door.text.find("GoogleTest not found: the tests are not built (" + hint + ")"),
            std::string::npos)
      << door.text;
  EXPECT_TRUE(fs::exists(fs::path(scratch.path()) / "build-AUTO" / "CPackConfig.cmake"));
  EXPECT_FALSE(fs::exists(fs::path(scratch.path()) / "build-AUTO" / "tests"));

  Output tests = configure("ON");
  EXPECT_NE(tests.status, 0) << tests.text;
  EXPECT_NE(tests.text.find("The tests need GoogleTest: " + hint), std::string::npos) << tests.text;
}

// make run, install, uninstall and deb build the door, not the tests: each build command they run
// names its targets.
TEST(Package, RunningOrInstallingBuildsOnlyTheDoor) {
  if (!have("make")) GTEST_SKIP() << "no make on this machine";
  for (const char* goal : {"run", "run-remote", "install", "uninstall", "deb"}) {
    Output plan = shell(std::string("make -n -C '" ZIDIVOZO_SOURCE_DIR "' ") + goal);
    ASSERT_EQ(plan.status, 0) << goal << "\n" << plan.text;
    size_t builds = 0;
    for (size_t at = plan.text.find("cmake --build"); at != std::string::npos;
         at = plan.text.find("cmake --build", at + 1)) {
      ++builds;
      std::string command = plan.text.substr(at, plan.text.find('\n', at) - at);
      EXPECT_NE(command.find("--target zidivozo zidivozo_doc"), std::string::npos)
          << goal << ": " << command;
    }
    EXPECT_EQ(builds, 1u) << goal << "\n" << plan.text;
  }
}

}  // namespace
