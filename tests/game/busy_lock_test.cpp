#include <string>

#include "state/door_state.h"
#include "game/busy_lock.h"
#include "game/run_control.h"
#include "game_fixture.h"

namespace game_test {
namespace {

using BusyLockTest = GameTest;

TEST_F(BusyLockTest, TakenOnlyWhenFree) {
  EXPECT_EQ(take_busy_lock(), BUSY_LOCK_TAKEN);
  EXPECT_TRUE(file_exists("doorbusy.fil"));
  EXPECT_EQ(read_file("doorbusy.fil"), "");
  // A second run (another node) finds it taken and does not own it.
  busy_lock_owned = 0;
  EXPECT_EQ(take_busy_lock(), BUSY_LOCK_IN_USE);
  remove_busy_lock();
  EXPECT_TRUE(file_exists("doorbusy.fil"));
}

TEST_F(BusyLockTest, RemovedOnlyByTheRunThatTookIt) {
  ASSERT_EQ(take_busy_lock(), BUSY_LOCK_TAKEN);
  remove_busy_lock();
  EXPECT_FALSE(file_exists("doorbusy.fil"));
  write_file("doorbusy.fil", "");  // now another node's
  remove_busy_lock();
  EXPECT_TRUE(file_exists("doorbusy.fil"));
}

TEST_F(BusyLockTest, MustEndEndsWithCodeOneAndTheOwnLockGone) {
  ASSERT_EQ(take_busy_lock(), BUSY_LOCK_TAKEN);
  EXPECT_EQ(exit_code_of(check_must_end), -1);
  door_state.must_end = 1;
  EXPECT_EQ(exit_code_of(check_must_end), 1);
  EXPECT_FALSE(file_exists("doorbusy.fil"));
}

TEST_F(BusyLockTest, MustEndLeavesAnotherNodesLock) {
  write_file("doorbusy.fil", "");
  door_state.must_end = 1;
  EXPECT_EQ(exit_code_of(check_must_end), 1);
  EXPECT_TRUE(file_exists("doorbusy.fil"));
}

TEST_F(BusyLockTest, BusyScreenForFiveSecondsThenExitZero) {
  open_screen(true);
  write_file("doorbusy.fil", "");
  std::string row12, row13;
  pc.wiring.at(4 * testing_pc::kSecond, [&] {
    row12 = trimmed_row(12);
    row13 = trimmed_row(13);
  });
  EXPECT_EQ(exit_code_of(show_busy_and_leave), 0);
  EXPECT_EQ(row12, std::string(15, ' ') + "This door is currently in use by another player!");
  EXPECT_EQ(row13, std::string(27, ' ') + "Please try again later!");
  EXPECT_GE(now_seconds(), 5.0);
  EXPECT_EQ(trimmed_row(12), "");
  EXPECT_TRUE(file_exists("doorbusy.fil"));
}

}  // namespace
}  // namespace game_test
