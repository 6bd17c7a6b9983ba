#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/busy_lock.h"
#include "game/exit_cause.h"
#include "game/run_events.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/sudden_end.h"
#include "support/as_user.h"
#include "game/run_control.h"
#include "game_fixture.h"
#include "state/door_state.h"

namespace game_test {
namespace {

using BusyLockTest = GameTest;

// The record of a run of this door, as a lock holds it.
std::string record(const std::string& host, const std::string& boot, const std::string& process) {
  return "ZIDIVOZO busy lock\r\nhost " + host + "\r\nboot " + boot + "\r\nprocess " + process +
         "\r\nnode 7\r\nstarted 12/22/26 09:15:00\r\n";
}
std::string this_host() {
  return pc::dos_machine_name();
}
std::string this_boot() {
  return pc::dos_boot_id();
}

TEST_F(BusyLockTest, TakenOnlyWhenFreeAndSaysWhoHoldsIt) {
  std::strcpy(door_state.node_whole_text, "3");
  std::strcpy(door_state.date_text, "12/22/26");
  std::strcpy(door_state.start_time_text, "10:00:00");
  EXPECT_EQ(take_busy_lock(), BUSY_LOCK_TAKEN);
  EXPECT_EQ(read_file("doorbusy.fil"), "ZIDIVOZO busy lock\r\nhost " + this_host() + "\r\nboot " +
                                           this_boot() + "\r\nprocess " +
                                           std::to_string(getpid()) +
                                           "\r\nnode 3\r\nstarted 12/22/26 10:00:00\r\n");
  // A second run (another node) finds it held by a run that lives, and does not own it.
  busy_lock_owned = 0;
  EXPECT_EQ(take_busy_lock(), BUSY_LOCK_IN_USE);
  remove_busy_lock();
  EXPECT_TRUE(file_exists("doorbusy.fil"));
  EXPECT_TRUE(exit_cause.notes.empty());
}

// A lock whose run is gone from this machine (killed: its record lock went with it; or of an
// earlier boot) is taken over, and the sysop is told which run left it. Any other lock keeps its
// meaning: another player.
TEST_F(BusyLockTest, ALockLeftByARunThatIsGoneIsTakenOver) {
  struct Case {
    const char* what;
    std::string file;
    bool held;  // a live run holds its record lock
    BusyLockResult want;
    std::string note;  // for the sysop, when the lock is left alone though it may be nobody's
  };
  const std::string kept = "doorbusy.fil in " + scratch.path() + ": not taken over: ";
  const std::string until_deleted = "; the door stays in use until it is deleted";
  const Case cases[] = {
      {"killed run", record(this_host(), this_boot(), "4242"), false, BUSY_LOCK_TAKEN},
      {"run of an earlier boot", record(this_host(), "an-earlier-boot", "4242"), false,
       BUSY_LOCK_TAKEN},
      {"live run", record(this_host(), this_boot(), "4242"), true, BUSY_LOCK_IN_USE},
      {"run on another machine", record("another-machine", "its-boot", "4242"), false,
       BUSY_LOCK_IN_USE,
       kept + "it is held by a run on another machine (node 7, process 4242 on another-machine, "
              "started 12/22/26 09:15:00); the door stays in use until that run ends or it is "
              "deleted"},
      {"made by hand", "", false, BUSY_LOCK_IN_USE,
       kept + "it is empty, as a sysop makes one to close the door" + until_deleted},
      {"another program's", "in use\tby\x1B[2J me\r\n", false, BUSY_LOCK_IN_USE,
       kept + "it holds no record of this door's (\"in use?by?[2J me\", 18 bytes)" +
           until_deleted},
      {"record cut short", record(this_host(), this_boot(), "4242").substr(0, 40), false,
       BUSY_LOCK_IN_USE,
       kept + "it holds no record of this door's (\"ZIDIVOZO busy lock\", 40 bytes)" +
           until_deleted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exit_cause = ExitCauseRecord{};
    busy_lock_owned = 0;
    write_file("doorbusy.fil", c.file);
    uint16_t live = 0;
    if (c.held) {
      ASSERT_EQ(pc::dos_open("doorbusy.fil", pc::Access::read_write, pc::Share::deny_none, live),
                pc::kDosOk);
      ASSERT_EQ(pc::dos_lock(live, 0x7FFFFFFF, 1), pc::kDosOk);
    }
    EXPECT_EQ(take_busy_lock(), c.want);
    if (c.want == BUSY_LOCK_TAKEN) {
      EXPECT_EQ(busy_lock_owned, 1);
      EXPECT_NE(read_file("doorbusy.fil").find("process " + std::to_string(getpid()) + "\r\n"),
                std::string::npos);
      ASSERT_EQ(exit_cause.notes.size(), 1u);
      EXPECT_EQ(exit_cause.notes[0],
                "doorbusy.fil: taken over from a run that is gone (node 7, process 4242 on " +
                    this_host() +
                    ", started 12/22/26 09:15:00)");
      // Another node starting now finds it held.
      busy_lock_owned = 0;
      EXPECT_EQ(take_busy_lock(), BUSY_LOCK_IN_USE);
      busy_lock_owned = 1;
      remove_busy_lock();
      EXPECT_FALSE(file_exists("doorbusy.fil"));
    } else {
      EXPECT_EQ(busy_lock_owned, 0);
      EXPECT_EQ(read_file("doorbusy.fil"), c.file) << "left as it was";
      EXPECT_EQ(exit_cause.notes, c.note.empty() ? std::vector<std::string>{}
                                                 : std::vector<std::string>{c.note});
    }
    if (c.held) pc::dos_close(live);
  }
}

// A run ended from the signal handler, without its own closing, still lets the next caller in:
// the lock it took is on the list of what the handler removes.
TEST_F(BusyLockTest, ARunEndedFromTheHandlerLeavesNoLock) {
  ASSERT_EQ(take_busy_lock(), BUSY_LOCK_TAKEN);
  pc::sudden_end_carry_out();
  EXPECT_FALSE(file_exists("doorbusy.fil"));
}

// Where no record locks are kept, a lock of this boot may be a live run's: only one of an earlier
// boot is taken over, and the lock made meanwhile still lets one run in at a time.
TEST_F(BusyLockTest, WithoutRecordLocksOnlyAnEarlierBootsLockIsTakenOver) {
  pc::dos_share_load(false);
  write_file("doorbusy.fil", record(this_host(), this_boot(), "4242"));
  EXPECT_EQ(take_busy_lock(), BUSY_LOCK_IN_USE);
  EXPECT_EQ(read_file("doorbusy.fil"), record(this_host(), this_boot(), "4242"));
  write_file("doorbusy.fil", record(this_host(), "an-earlier-boot", "4242"));
  EXPECT_EQ(take_busy_lock(), BUSY_LOCK_TAKEN);
  busy_lock_owned = 0;
  EXPECT_EQ(take_busy_lock(), BUSY_LOCK_IN_USE) << "this run's own lock, of this boot";
  busy_lock_owned = 1;
  remove_busy_lock();
  EXPECT_EQ(take_busy_lock(), BUSY_LOCK_TAKEN);
}

// A lock the run cannot delete (its folder made read-only meanwhile) is noted with the file and
// the reason, for the sysop's lines at the end whatever the exit code.
TEST_F(BusyLockTest, ALockThatCannotBeRemovedIsReportedWithItsReason) {
  ASSERT_EQ(chmod(scratch.path().c_str(), 0777), 0);
  auto attempt = [] {
    ASSERT_EQ(mkdir("node", 0777), 0);
    ASSERT_EQ(chdir("node"), 0);
    ASSERT_EQ(take_busy_lock(), BUSY_LOCK_TAKEN);
    ASSERT_EQ(chmod(".", 0555), 0);
    static std::vector<std::string> told;
    run_events.failure = [](const char* text) { told.push_back(text); };
    remove_busy_lock();
    run_events = RunEvents{};
    EXPECT_TRUE(file_exists("doorbusy.fil"));
    EXPECT_EQ(exit_cause.lock_kept,
              "the busy lock doorbusy.fil could not be removed: Permission denied");
    EXPECT_EQ(told, std::vector<std::string>{exit_cause.lock_kept}) << "for the run log";
    EXPECT_EQ(exit_lines(0, ""), std::vector<std::string>{exit_cause.lock_kept});
    EXPECT_EQ(exit_lines(1, "the sysop ended the run with the exit key (F8)"),
              std::vector<std::string>{"the sysop ended the run with the exit key (F8); the busy "
                                       "lock doorbusy.fil could not be removed: Permission denied"});
    ASSERT_EQ(chmod(".", 0755), 0);
    ASSERT_EQ(chdir(".."), 0);
  };
  if (testing_pc::run_as_user(testing_pc::kNodeUserA, testing_pc::kNodeUserA, {}, attempt) ==
      testing_pc::AsUser::cannot_switch)
    ADD_FAILURE() << "cannot run as another user";
}

// Only a lock that is a file means another player, whoever's file it is and whatever its mode;
// a link is a lock in use that is never written through, wherever it leads (a killed run's lock
// elsewhere included); anything else of its name keeps the lock from being made and is a failure
// that says what is in the way.
TEST_F(BusyLockTest, OnlyALockThatIsAFileMeansAnotherPlayer) {
  struct Case {
    const char* what;
    std::function<void()> make;
    BusyLockResult want;
    std::string said;  // the note of a lock in use, or the failure's reason
  };
  const std::string link_note = "doorbusy.fil in " + scratch.path() +
                                ": not taken over: it is a symbolic link, which is never written "
                                "through; the door stays in use until it is deleted";
  const Case cases[] = {
      {"file", [] { write_file("doorbusy.fil", ""); }, BUSY_LOCK_IN_USE},
      {"file nobody may read",
       [] {
         write_file("doorbusy.fil", "");
         chmod("doorbusy.fil", 0);
       },
       BUSY_LOCK_IN_USE},
      {"folder", [] { std::filesystem::create_directory("doorbusy.fil"); }, BUSY_LOCK_FAILED,
       "a folder of that name is in the way"},
      {"link to nothing", [] { symlink("gone", "doorbusy.fil"); }, BUSY_LOCK_IN_USE, link_note},
      {"link to a folder",
       [] {
         std::filesystem::create_directory("folder");
         symlink("folder", "doorbusy.fil");
       },
       BUSY_LOCK_IN_USE, link_note},
      {"FIFO", [] { mkfifo("doorbusy.fil", 0666); }, BUSY_LOCK_FAILED,
       "not a file (a FIFO, a device or a socket)"},
      {"link to a killed run's lock elsewhere",
       [] {
         write_file("folder/doorbusy.fil", record(this_host(), this_boot(), "4242"));
         symlink("folder/doorbusy.fil", "doorbusy.fil");
       },
       BUSY_LOCK_IN_USE, link_note},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("doorbusy.fil");
    std::filesystem::remove_all("folder");
    c.make();
    exit_cause = ExitCauseRecord{};
    EXPECT_EQ(take_busy_lock(), c.want) << c.what;
    EXPECT_EQ(busy_lock_owned, 0) << c.what;
    if (c.want == BUSY_LOCK_FAILED) {
      EXPECT_EQ(busy_lock_failure_text(),
                "cannot create doorbusy.fil in " + scratch.path() + ": " + c.said)
          << c.what;
    }
    if (c.want == BUSY_LOCK_IN_USE && !c.said.empty()) {
      EXPECT_EQ(exit_cause.notes, std::vector<std::string>{c.said}) << c.what;
    }
  }
  // Nothing was written through a link.
  EXPECT_EQ(read_file("folder/doorbusy.fil"), record(this_host(), this_boot(), "4242"));
}

// Where the record would be written when a run is killed (or the disk fills up), no lock has the
// lock's name yet: the lock appears whole with its record, or not at all, and the next run takes
// it as if nothing had happened.
TEST_F(BusyLockTest, NoRunEverLeavesAnEmptyLock) {
  static pc::Vector dos_before = nullptr;
  static bool lock_there_at_record = true;
  static bool kill_at_record = false;
  dos_before = pc::get_vector(0x21);
  pc::set_vector(0x21, [](pc::Regs& r) {
    const std::string start = "ZIDIVOZO busy lock";
    if (pc::ah(r) == 0x40 && r.cx >= start.size() &&
        std::memcmp(r.ds_dx, start.data(), start.size()) == 0) {
      struct stat st;
      lock_there_at_record = lstat("doorbusy.fil", &st) == 0;
      if (kill_at_record) raise(SIGKILL);
    }
    dos_before(r);
  });
  const pid_t child = fork();
  if (child == 0) {
    kill_at_record = true;
    take_busy_lock();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "killed at its record";
  EXPECT_FALSE(file_exists("doorbusy.fil"));
  EXPECT_EQ(take_busy_lock(), BUSY_LOCK_TAKEN);
  EXPECT_FALSE(lock_there_at_record);
  EXPECT_TRUE(exit_cause.notes.empty());
  remove_busy_lock();

  // A record the disk has no room for is a lock that cannot be made, with the system's reason;
  // nothing is left in the folder.
  const auto files_here = [] {
    return std::distance(std::filesystem::directory_iterator("."),
                         std::filesystem::directory_iterator());
  };
  const auto before = files_here();
  {
    testing_pc::FullDisk full(20);
    EXPECT_EQ(take_busy_lock(), BUSY_LOCK_FAILED);
  }
  pc::set_vector(0x21, dos_before);
  EXPECT_EQ(busy_lock_owned, 0);
  EXPECT_EQ(busy_lock_failure_text(),
            "cannot create doorbusy.fil in " + scratch.path() + ": File too large");
  EXPECT_EQ(files_here(), before);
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

}  // namespace
}  // namespace game_test
