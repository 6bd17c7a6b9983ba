// The manual page: it renders without a warning, and it tells of every environment variable and
// every exit code the program knows. The program's own sources are searched for them, so that a
// variable or an exit code added later without a word in the page fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "shell_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kPage = std::string(ZIDIVOZO_SOURCE_DIR) + "/doc/zidivozo.6";

using e2e::shell;
using Output = e2e::ShellOutput;

bool have(const char* tool) {
  return shell(std::string("command -v ") + tool + " >/dev/null 2>&1 && echo yes").text == "yes\n";
}

// The page as a reader sees it, plain text in long lines.
std::string rendered() {
  return shell("LC_ALL=C.UTF-8 groff -man -Tutf8 -rLL=200n -P-cbou '" + kPage + "' 2>/dev/null")
      .text;
}

std::string source_text(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every C++ source of the program.
std::vector<fs::path> sources() {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(ZIDIVOZO_SOURCE_DIR) / "src")) {
    std::string ext = e.path().extension();
    if (ext == ".cpp" || ext == ".h") files.push_back(e.path());
  }
  return files;
}

TEST(ManPage, RendersWithoutWarnings) {
  bool groff = have("groff"), man = have("man");
  ASSERT_TRUE(groff || man) << "neither groff nor man is installed (apt-get install man-db)";
  if (groff) {
    Output o = shell("LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z '" + kPage + "' 2>&1");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.text, "") << "groff";
  }
  if (man) {
    Output o =
        shell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l '" + kPage + "' 2>&1 >/dev/null");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.text, "") << "man";
  }
}

TEST(ManPage, TellsOfEveryEnvironmentVariable) {
  ASSERT_TRUE(have("groff")) << "groff is not installed (apt-get install groff-base)";
  std::string page = rendered();
  ASSERT_NE(page.find("ENVIRONMENT"), std::string::npos) << page;

  // The machine configuration of the design, ranges by their ends, and the shell's variables.
  std::set<std::string> names = {
      "ZIDIVOZO_COM1",  "ZIDIVOZO_COM4", "ZIDIVOZO_FOSSIL0", "ZIDIVOZO_FOSSIL9", "ZIDIVOZO_DIGI0",
      "ZIDIVOZO_DIGI9", "ZIDIVOZO_UART", "ZIDIVOZO_DISPLAY", "COMSPEC",          "SHELL"};
  // And whatever the program reads: a name in quotes that starts with ZIDIVOZO_ (a prefix when
  // the program builds the rest), and any name handed to getenv.
  const std::regex own("\"(ZIDIVOZO_[A-Z0-9_]*)");
  const std::regex read_by_getenv("getenv\\(\"([A-Za-z_][A-Za-z0-9_]*)\"");
  for (const fs::path& file : sources()) {
    std::string text = source_text(file);
    for (const std::regex* re : {&own, &read_by_getenv}) {
      for (std::sregex_iterator m(text.begin(), text.end(), *re), end; m != end; ++m)
        names.insert((*m)[1]);
    }
  }
  for (const std::string& name : names)
    EXPECT_NE(page.find(name), std::string::npos) << name << " is not in the manual page";
  // The wires and the display on a socket, as the sysop writes them.
  for (const char* text :
       {"unix:PATH", "--attach PATH", "tcp:HOST:PORT", "listen:HOST:PORT", "fd:N", "stdio",
        ",telnet", ",rlogin", ",utf8", "16550A", "16450", "8250"})
    EXPECT_NE(page.find(text), std::string::npos) << text << " is not in the manual page";
}

TEST(ManPage, TellsOfEveryExitCode) {
  ASSERT_TRUE(have("groff")) << "groff is not installed (apt-get install groff-base)";
  std::string page = rendered();
  size_t from = page.find("\nEXIT STATUS\n");
  ASSERT_NE(from, std::string::npos) << page;
  size_t to = page.find("\nDIAGNOSTICS\n", from);
  std::string section = page.substr(from, to - from);

  // The codes the program ends with: through DOS's termination, the game's end, an immediate
  // end, or main's return. 126 and 127 are a forked child's, when its program cannot be run.
  std::set<int> codes;
  const std::regex ending("(?:end_program|dos_exit|_exit)\\((\\d+)\\)");
  const std::regex returned("return (\\d+);");
  for (const fs::path& file : sources()) {
    std::string text = source_text(file);
    for (std::sregex_iterator m(text.begin(), text.end(), ending), end; m != end; ++m)
      codes.insert(std::stoi((*m)[1]));
    if (file.filename() == "main.cpp") {
      for (std::sregex_iterator m(text.begin(), text.end(), returned), end; m != end; ++m)
        codes.insert(std::stoi((*m)[1]));
    }
  }
  codes.erase(126);
  codes.erase(127);
  // The search finds at least what the design fixes.
  EXPECT_TRUE(codes.count(0) && codes.count(1));
  for (int code : codes) {
    std::regex entry("\\n\\s+" + std::to_string(code) + "\\s");
    EXPECT_TRUE(std::regex_search(section, entry)) << code << " is not in EXIT STATUS";
  }
}

}  // namespace
