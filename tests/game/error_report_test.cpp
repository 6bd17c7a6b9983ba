/*
 * Checks what report_error leaves behind for each code: the text in error.fil, the notice on the
 * screen, the recorded cause and whether the run ends. Codes below 100 end the run with exit code
 * 1, while those from 100 up return to the caller, which exit_code_of shows as -1. The later tests
 * make the error file impossible to write in full or to open, and the outcome for the run must
 * stay the same.
 */
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "game/busy_lock.h"
#include "game/error_report.h"
#include "game/exit_cause.h"
#include "game_fixture.h"
#include "state/door_state.h"
#include "term/output.h"

namespace game_test {
namespace {

using ErrorReportTest = GameTest;

TEST_F(ErrorReportTest, EachCodesFile) {
  const std::string drop_files = "(PCBOARD.SYS, DOOR.SYS, DORINFOx.DEF, or CALLINFO.BBS)\r\n";
  struct Case {
    int16_t code;
    std::string file;
  };
  const Case cases[] = {
      {1, "Cannot read game configuration file from READ_GAME_CFG function in MAIN\r\n"},
      {2, "File Read Error\r\n"},
      {3, "File Write Error\r\n"},
      {17, "Undefined File Error\r\n"},
      {101, "Unable to open BBS system file\r\n" + drop_files},
      {102, "Problem reading BBS system file\r\n" + drop_files},
      {103, "Unrecognized BBS file type\r\n"},
      {104, "Undefined File Error\r\n"},
      {107, "PORT command syntax error\r\n"},
      {108,
       "Fossil driver specified but no Fossil driver installed or\r\n"
       "Digiboard driver not installed\r\n"},
      {109, "Memory allocation problem\r\n"},
      {110,
       "Cannot find BBS system file.  Check game configuration file\r\n"
       "for proper path and filename.\r\n"},
  };
  for (const Case& c : cases) {
    // The old report must be cut off, not just written over: behind the 17 bytes of code 2's
    // message its tail would still be there.
    write_file("error.fil", "an earlier report that is longer than any message of the table\r\n");
    int code = exit_code_of([&] { report_error(c.code); });
    EXPECT_EQ(read_file("error.fil"), c.file) << c.code;
    // Codes 17 and 104 write the same text and differ only here.
    EXPECT_EQ(code, c.code >= 100 ? -1 : 1) << c.code;
  }
}

TEST_F(ErrorReportTest, OwnCodesEndAfterFiveSecondsWithTheLockGone) {
  open_screen(true);
  // Taken first so that the lock is this run's own; a lock of another run would have to stay.
  ASSERT_EQ(take_busy_lock(), BUSY_LOCK_TAKEN);
  EXPECT_EQ(exit_code_of([] { report_error(3); }), 1);
  EXPECT_GE(now_seconds(), 5.0);
  EXPECT_FALSE(file_exists("doorbusy.fil"));
  EXPECT_EQ(trimmed_row(1), "DOOR FILE ERROR - Please notify the SysOp!");
  EXPECT_EQ(trimmed_row(2), "ERROR.FIL must be read to identify problem.");
  EXPECT_EQ(exit_cause_text(), "File Write Error");
}

TEST_F(ErrorReportTest, DoorCodesReturnAtOnce) {
  EXPECT_EQ(exit_code_of([] { report_error(108); }), -1);
  EXPECT_LT(now_seconds(), 1.0);
  EXPECT_EQ(exit_cause.cause, EXIT_CAUSE_NONE);  // the caller decides whether the run ends
}

// A full disk makes the error file but cannot fill it: the screen says so, as for a file that
// cannot be made.
TEST_F(ErrorReportTest, ShortOrFailedWriteOfTheErrorFileIsShown) {
  // For 110, a room of 61 takes the first line exactly and nothing of the second, while 70 breaks
  // off 9 bytes into the second. Code 3 needs 18 bytes, so 10 cut its only line.
  struct Case {
    int16_t code;
    size_t room;  // bytes the disk takes
  };
  // The first line of 110's message is 61 bytes: its second write is the one that fails.
  const Case cases[] = {{3, 0}, {3, 10}, {110, 0}, {110, 61}, {110, 70}};
  for (const Case& c : cases) {
    open_screen(false);
    // Otherwise the message on row 3 from the case before could satisfy this one.
    door_clear_screen();
    std::filesystem::remove("error.fil");
    int code;
    {
      testing_pc::FullDisk full(c.room);
      code = exit_code_of([&] { report_error(c.code); });
    }
    EXPECT_EQ(code, c.code >= 100 ? -1 : 1) << c.code << " " << c.room;
    EXPECT_EQ(trimmed_row(3), "Cannot write ERROR.FIL") << c.code << " " << c.room;
    // What did fit stays in the file; a failed report is not deleted.
    EXPECT_EQ(read_file("error.fil").size(), c.room) << c.code << " " << c.room;
  }
}

TEST_F(ErrorReportTest, UnwritableErrorFileIsShownAndTheRunStillEnds) {
  open_screen(false);
  // A folder of that name keeps the file from being opened for writing at all.
  ASSERT_EQ(mkdir("error.fil", 0755), 0);
  EXPECT_EQ(exit_code_of([] { report_error(2); }), 1);
  EXPECT_EQ(trimmed_row(3), "Cannot write ERROR.FIL");
  // The sysop still learns what the file would have said.
  EXPECT_EQ(exit_cause_text(), "File Read Error");
}

}  // namespace
}  // namespace game_test
