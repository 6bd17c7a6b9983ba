#include "host/report/stderr_report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Standard error goes into a pipe for the test's length.
struct StderrReport : ::testing::Test {
  int saved = -1;
  int pipe_fds[2] = {-1, -1};
  void SetUp() override {
    ASSERT_EQ(pipe2(pipe_fds, O_NONBLOCK), 0);
    saved = dup(2);
    dup2(pipe_fds[1], 2);
  }
  void TearDown() override {
    dup2(saved, 2);
    close(saved);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    host::stderr_set_wire(false);
  }
  std::string written() {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
  }
};

TEST_F(StderrReport, OneLineWithTheProgramsName) {
  host::report_to_stderr("ended by SIGTERM");
  EXPECT_EQ(written(), "zidivozo: ended by SIGTERM\n");
  // A text with line ends of its own still makes one line.
  host::report_to_stderr("Unable to open\r\nBBS system file\n");
  EXPECT_EQ(written(), "zidivozo: Unable to open  BBS system file \n");
  // A text too long for the line is cut, and the line is still ended.
  host::report_to_stderr(std::string(5000, 'x').c_str());
  std::string line = written();
  EXPECT_EQ(line.size(), 1024u);
  EXPECT_EQ(line.back(), '\n');
}

TEST_F(StderrReport, AFullPipeNobodyReadsLosesTheLineAndWaitsForNothing) {
  // Blocking, as a BBS's pipe is, and full.
  std::string block(4096, 'x');
  while (write(pipe_fds[1], block.data(), block.size()) > 0) {}
  fcntl(pipe_fds[1], F_SETFL, fcntl(pipe_fds[1], F_GETFL) & ~O_NONBLOCK);
  host::report_to_stderr("ended by SIGTERM");  // returns
  std::string before = written();
  EXPECT_EQ(before.find("zidivozo"), std::string::npos);
  // Once read, the next line gets through.
  host::report_to_stderr("ended by SIGINT");
  EXPECT_EQ(written(), "zidivozo: ended by SIGINT\n");
}

TEST_F(StderrReport, NothingWhileStandardErrorIsAWire) {
  EXPECT_FALSE(host::stderr_is_wire());
  host::stderr_set_wire(true);
  host::report_to_stderr("the caller's carrier was lost");
  EXPECT_EQ(written(), "");
  host::stderr_set_wire(false);
  host::report_to_stderr("the caller's carrier was lost");
  EXPECT_EQ(written(), "zidivozo: the caller's carrier was lost\n");
}

// A door started with standard error closed: the first file it opened would get number 2, and
// a report would be written into it.
TEST(StandardFds, ClosedOnesAreTakenByTheNullDevice) {
  int saved = dup(2);
  close(2);
  host::standard_fds_guard();
  struct stat on2 {
  }, null{};
  bool open2 = fstat(2, &on2) == 0;
  stat("/dev/null", &null);
  dup2(saved, 2);
  close(saved);
  ASSERT_TRUE(open2);
  EXPECT_EQ(on2.st_rdev, null.st_rdev);
  // One that is open is left alone.
  struct stat before {
  }, after{};
  fstat(1, &before);
  host::standard_fds_guard();
  fstat(1, &after);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

}  // namespace
