#include "host/console/sysop_console.h"

#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "pc/cpu.h"
#include "pc/keyboard.h"
#include "pc/video.h"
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

// The poll of an idle PC looked and found nothing: the keyboard is not read again until a poll
// finds it readable, or until the PC has been busy for a while with nobody polling.
TEST_F(ConsoleOnPipe, ReadsOnlyWhatThePollFoundReadable) {
  // Painted already: the console has no terminal to paint on.
  console.view.must_paint = false;
  console.view.painted_generation = pc::video_generation();
  auto idle = [&](int64_t now) {
    std::vector<pollfd> polled;
    console_poll_add(console, polled);
    ASSERT_EQ(polled.size(), 1u);
    ASSERT_GE(poll(polled.data(), polled.size(), 0), 0);
    console_poll_seen(console, polled, now);
  };
  idle(host::kConsolePeriodUs * 10);
  type("a");  // after the poll: this wake did not see it
  console_service(console, host::kConsolePeriodUs * 10 + 1);
  EXPECT_FALSE(pc::keyboard_has_key());
  idle(host::kConsolePeriodUs * 10 + 2);
  console_service(console, host::kConsolePeriodUs * 10 + 3);
  ASSERT_TRUE(pc::keyboard_has_key());
  EXPECT_EQ(testing_pc::read_key() & 0xFF, 'a');

  // Busy for a while: then it is read without a poll.
  type("b");
  console_service(console, host::kConsolePeriodUs * 12);
  ASSERT_TRUE(pc::keyboard_has_key());
  EXPECT_EQ(testing_pc::read_key() & 0xFF, 'b');
}

}  // namespace
