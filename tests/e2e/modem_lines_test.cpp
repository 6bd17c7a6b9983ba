// A caller on a serial device with a modem: the modem's lines, as the door's own modem-line calls
// see and drive them (the test modem answers them on a pseudo-terminal). The sysop's terminal
// shows the door's screen first; the caller's follows over the line.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <string>
#include <vector>

#include "pty_harness.h"
#include "support/scratch_folder.h"
#include "test_modem.h"

namespace {

using e2e::PtyRun;

struct ModemLines : ::testing::Test {
  testing_pc::ScratchFolder folder;
  std::string dir = folder.path();
  e2e::TestModem modem{dir};
  PtyRun sysop;

  void SetUp() override {
    ASSERT_TRUE(modem.ready());
    testing_pc::copy_example("game.cfg", dir + "/game.cfg");
    // A remote caller on COM1 at 38400 bps.
    testing_pc::copy_example("DOOR-COM1.SYS", dir + "/DOOR.SYS");
    std::vector<std::string> env = modem.environment();
    env.push_back("ZIDIVOZO_COM1=" + modem.device());
    // On real time: the lines' timings (ten checks half a second apart, DTR down for two
    // seconds) are held against the wall clock, and the tests act while the presents and title
    // screens stand.
    env.push_back(e2e::kRealClock);
    ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir, env));
  }
  void TearDown() override { e2e::pty_close(sysop); }

  bool wait(const std::function<bool()>& done, int timeout_ms) {
    return e2e::modem_wait(sysop, modem, done, timeout_ms);
  }
  bool sysop_sees(const std::string& text) {
    return e2e::pty_screen_text(sysop.screen).find(text) != std::string::npos;
  }
  bool caller_sees(const std::string& text) {
    return e2e::pty_screen_text(modem.screen).find(text) != std::string::npos;
  }
  // The first change the door made to DTR or RTS from `from` on that leaves `line` as `on`.
  int change_to(int line, bool on, int from = 0) {
    std::vector<int> h = modem.history();
    for (int i = from; i < static_cast<int>(h.size()); ++i) {
      if (((h[i] & line) != 0) == on) return i;
    }
    return -1;
  }
};

// The carrier watch counts ten checks without DCD, about half a second apart, and ends the run as
// a lost carrier; the door then takes the modem off hook: DTR down for two seconds, up, and
// "ATH1\r" after it.
TEST_F(ModemLines, ADcdDropEndsTheRunAfterTenMissesAndTheDoorHangsTheModemUp) {
  ASSERT_TRUE(wait([&] { return sysop_sees("p r e s e n t s"); }, 20000))
      << e2e::pty_screen_text(sysop.screen);
  ASSERT_EQ(change_to(TIOCM_DTR, false), -1);
  const int64_t dropped = e2e::now_ms();
  modem.set_line(TIOCM_CAR, false);

  int64_t dtr_down = -1, dtr_up = -1;
  size_t changes_at_ath = 0;
  ASSERT_TRUE(wait(
      [&] {
        if (dtr_down < 0 && change_to(TIOCM_DTR, false) >= 0) dtr_down = e2e::now_ms();
        if (dtr_up < 0 && dtr_down >= 0 && change_to(TIOCM_DTR, true, change_to(TIOCM_DTR, false)) >= 0)
          dtr_up = e2e::now_ms();
        if (changes_at_ath == 0 && modem.received.find("ATH1\r") != std::string::npos)
          changes_at_ath = modem.history().size();
        return e2e::pty_wait_exit(sysop, 0);
      },
      30000));
  EXPECT_EQ(sysop.exit_code, 1);
  EXPECT_TRUE(sysop_sees("CARRIER LOST!!")) << e2e::pty_screen_text(sysop.screen);
  EXPECT_FALSE(testing_pc::file_exists(dir + "/doorbusy.fil"));

  // Ten checks 9 ticks apart take at least 9 x 9 / 18.2 s: one miss would end it at once.
  ASSERT_GE(dtr_down, 0) << "DTR was never lowered";
  EXPECT_GE(dtr_down - dropped, 4000);
  EXPECT_LE(dtr_down - dropped, 15000);
  ASSERT_GE(dtr_up, 0) << "DTR was not raised again";
  EXPECT_GE(dtr_up - dtr_down, 1500);
  int up = change_to(TIOCM_DTR, true, change_to(TIOCM_DTR, false));
  ASSERT_NE(changes_at_ath, 0u) << "no ATH1 reached the modem";
  EXPECT_GT(static_cast<int>(changes_at_ath), up) << "ATH1 came before DTR was up again";
}

// CTS low holds the door's output at the UART: the sysop's screen moves on, the caller's waits
// until CTS is back.
TEST_F(ModemLines, CtsLowHoldsOutput) {
  ASSERT_TRUE(wait([&] { return caller_sees("p r e s e n t s"); }, 20000))
      << e2e::pty_screen_text(modem.screen);
  modem.set_line(TIOCM_CTS, false);
  // The presents screen stands for five seconds; then the title is drawn.
  ASSERT_TRUE(wait([&] { return !sysop_sees("p r e s e n t s"); }, 10000));
  const size_t held_at = modem.received.size();
  wait([] { return false; }, 1000);
  EXPECT_EQ(modem.received.size(), held_at) << modem.received.substr(held_at);
  EXPECT_TRUE(caller_sees("p r e s e n t s"));

  modem.set_line(TIOCM_CTS, true);
  EXPECT_TRUE(wait([&] { return caller_sees("Version"); }, 5000))
      << e2e::pty_screen_text(modem.screen);
}

// The door lowers RTS when 96 of the caller's bytes wait unread, and raises it again once it has
// read them; DTR stays up all the while.
TEST_F(ModemLines, NinetySixUnreadBytesLowerRtsAndReadingThemRaisesIt) {
  // Nothing is read while the presents and title screens stand.
  ASSERT_TRUE(wait([&] { return sysop_sees("p r e s e n t s"); }, 20000));
  modem.send(std::string(95, '.'));
  wait([] { return false; }, 1000);
  EXPECT_NE(modem.outputs() & TIOCM_RTS, 0) << "RTS lowered with 95 bytes waiting";
  modem.send(".");
  ASSERT_TRUE(wait([&] { return (modem.outputs() & TIOCM_RTS) == 0; }, 3000))
      << "RTS not lowered at 96 bytes waiting";
  const int lowered = change_to(TIOCM_RTS, false);

  // The game reads them: a key starts it, and dots mean nothing at the row step.
  ASSERT_TRUE(wait([&] { return sysop_sees("ENTER ROW LETTER"); }, 30000))
      << e2e::pty_screen_text(sysop.screen);
  EXPECT_TRUE(wait([&] { return change_to(TIOCM_RTS, true, lowered) >= 0; }, 5000));
  EXPECT_NE(modem.outputs() & TIOCM_RTS, 0);
  EXPECT_EQ(change_to(TIOCM_DTR, false), -1) << "DTR was lowered";
}

}  // namespace
