#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "game/busy_lock.h"
#include "game/run_control.h"
#include "game_fixture.h"
#include "state/door_state.h"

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

// Only a lock that is a file means another player, whoever's file it is and whatever its mode;
// anything else of its name keeps the lock from being made and is a failure.
TEST_F(BusyLockTest, OnlyALockThatIsAFileMeansAnotherPlayer) {
  struct Case {
    const char* what;
    std::function<void()> make;
    BusyLockResult want;
  };
  const Case cases[] = {
      {"file", [] { write_file("doorbusy.fil", ""); }, BUSY_LOCK_IN_USE},
      {"file nobody may read",
       [] {
         write_file("doorbusy.fil", "");
         chmod("doorbusy.fil", 0);
       },
       BUSY_LOCK_IN_USE},
      {"folder", [] { std::filesystem::create_directory("doorbusy.fil"); }, BUSY_LOCK_FAILED},
      {"link to nothing", [] { symlink("gone", "doorbusy.fil"); }, BUSY_LOCK_FAILED},
      {"link to a folder",
       [] {
         std::filesystem::create_directory("folder");
         symlink("folder", "doorbusy.fil");
       },
       BUSY_LOCK_FAILED},
      {"FIFO", [] { mkfifo("doorbusy.fil", 0666); }, BUSY_LOCK_FAILED},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("doorbusy.fil");
    std::filesystem::remove_all("folder");
    c.make();
    EXPECT_EQ(take_busy_lock(), c.want) << c.what;
    EXPECT_EQ(busy_lock_owned, 0) << c.what;
  }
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
