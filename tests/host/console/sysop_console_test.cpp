#include "host/console/sysop_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "pc/cpu.h"
#include "pc/keyboard.h"
#include "support/virtual_pc.h"

namespace {

// The console reading from a pipe instead of a terminal.
struct ConsoleOnPipe : ::testing::Test {
  testing_pc::VirtualPc pc;
  host::SysopConsole console;
  int fds[2] = {-1, -1};
  void SetUp() override {
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    console.in_fd = fds[0];
    console.alive = true;
  }
  void TearDown() override {
    close(fds[0]);
    close(fds[1]);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

TEST_F(ConsoleOnPipe, PasteLargerThanTheBiosBufferLosesNothing) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + i % 26);
  type(text);
  console_read_keys(console, 0);
  console_feed_keyboard(console);
  EXPECT_EQ(pc::keyboard_free_slots(), 0);
  std::string got;
  while (got.size() < text.size()) {
    got += static_cast<char>(testing_pc::read_key() & 0xFF);
    console_feed_keyboard(console);
  }
  EXPECT_EQ(got, text);
  EXPECT_EQ(pc.wiring.now(), 0);  // the BIOS never waited: every key was there
  EXPECT_EQ(pc.wiring.beeps, 0);  // nor was one pushed into a full buffer
}

int breaks = 0;
void count_break(pc::Regs&) {
  ++breaks;
}

TEST_F(ConsoleOnPipe, CtrlCIsCtrlBreakAndKeysTypedBeforeItGo) {
  breaks = 0;
  pc::set_vector(0x1B, count_break);
  type(std::string(20, 'x') + "\x03" + "y");
  console_read_keys(console, 0);
  console_feed_keyboard(console);
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(testing_pc::read_key(), 0x1500 | 'y');
  EXPECT_FALSE(pc::keyboard_has_key());
}

TEST_F(ConsoleOnPipe, LoneEscIsTypedOnceItsWaitRunsOut) {
  type("\x1b");
  console_read_keys(console, 0);
  console_feed_keyboard(console);
  EXPECT_FALSE(pc::keyboard_has_key());
  console_read_keys(console, host::kKeyTimeoutUs);
  console_feed_keyboard(console);
  EXPECT_EQ(testing_pc::read_key(), 0x011B);
}

}  // namespace
