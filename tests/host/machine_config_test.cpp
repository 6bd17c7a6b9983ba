#include "host/machine_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

struct DisplayVariable : ::testing::Test {
  void TearDown() override { unsetenv("ZIDIVOZO_DISPLAY"); }
};

TEST_F(DisplayVariable, NamedDisplaysAndTheDefault) {
  host::MachineConfig cfg;
  std::string error;
  setenv("ZIDIVOZO_DISPLAY", "none", 1);
  cfg.display = host::Display::tty;
  ASSERT_TRUE(host::machine_config_read(cfg, error));
  EXPECT_EQ(cfg.display, host::Display::none);

  unsetenv("ZIDIVOZO_DISPLAY");
  ASSERT_TRUE(host::machine_config_read(cfg, error));
  bool terminal = isatty(0) && isatty(1);
  EXPECT_EQ(cfg.display, terminal ? host::Display::tty : host::Display::none);

  setenv("ZIDIVOZO_DISPLAY", "tty", 1);
  EXPECT_EQ(host::machine_config_read(cfg, error), terminal);
  if (!terminal) {
    EXPECT_NE(error.find("terminal"), std::string::npos);
  }
}

TEST_F(DisplayVariable, UnknownValueIsRefusedWithItsName) {
  host::MachineConfig cfg;
  std::string error;
  setenv("ZIDIVOZO_DISPLAY", "TTY", 1);  // the names are exact
  EXPECT_FALSE(host::machine_config_read(cfg, error));
  EXPECT_NE(error.find("ZIDIVOZO_DISPLAY=TTY"), std::string::npos);
  EXPECT_NE(error.find("tty, none or unix:PATH"), std::string::npos);
  setenv("ZIDIVOZO_DISPLAY", "unix:", 1);  // a socket needs its path
  EXPECT_FALSE(host::machine_config_read(cfg, error));
}

TEST_F(DisplayVariable, UnixSocketTakesThePathAfterItsPrefix) {
  host::MachineConfig cfg;
  std::string error;
  setenv("ZIDIVOZO_DISPLAY", "unix:/run/node:1.sock", 1);
  ASSERT_TRUE(host::machine_config_read(cfg, error));
  EXPECT_EQ(cfg.display, host::Display::unix_socket);
  EXPECT_EQ(cfg.display_path, "/run/node:1.sock");
}

}  // namespace
