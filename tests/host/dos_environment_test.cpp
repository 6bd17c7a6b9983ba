/*
 * Checks which program the host names as the PC's command processor, and that the environment it
 * installs in the PC carries that name. The tests change the host's own COMSPEC and SHELL, so the
 * fixture saves both first.
 */
#include "host/dos_environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "pc/dos.h"
#include "support/virtual_pc.h"

namespace {

// The host's COMSPEC and SHELL as they were, put back after each test.
struct CommandProcessor : ::testing::Test {
  // Read while the fixture is constructed, before the test body runs. An unset variable is kept as
  // nullopt, so put() removes it again instead of leaving it empty.
  std::optional<std::string> comspec = get("COMSPEC"), shell = get("SHELL");
  static std::optional<std::string> get(const char* name) {
    const char* v = getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void put(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  void TearDown() override {
    put("COMSPEC", comspec);
    put("SHELL", shell);
  }
};

TEST_F(CommandProcessor, ComspecElseShellElseBinSh) {
  // The third case has COMSPEC set but empty, which must fall through to SHELL just as an unset
  // one does.
  struct {
    std::optional<std::string> comspec, shell;
    std::string expected;
  } cases[] = {
      {"/usr/bin/fish", "/bin/bash", "/usr/bin/fish"},
      {std::nullopt, "/bin/bash", "/bin/bash"},
      {"", "/bin/bash", "/bin/bash"},
      {std::nullopt, std::nullopt, "/bin/sh"},
  };
  for (const auto& c : cases) {
    put("COMSPEC", c.comspec);
    put("SHELL", c.shell);
    EXPECT_EQ(host::dos_command_processor(), c.expected);
  }
}

TEST_F(CommandProcessor, ThePcsEnvironmentAlwaysHoldsComspec) {
  unsetenv("COMSPEC");
  unsetenv("SHELL");
  testing_pc::VirtualPc machine;
  host::dos_environment_install();
  std::string value;
  EXPECT_TRUE(pc::dos_getenv("COMSPEC", value));
  EXPECT_EQ(value, "/bin/sh");
}

}  // namespace
