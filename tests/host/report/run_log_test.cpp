// The run log's lines: each one whole, with the date, time, node and process, also when several
// nodes append to one log at the same time.
#include "host/report/run_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

struct RunLogLines : ::testing::Test {
  testing_pc::ScratchFolder folder;
  void TearDown() override { host::run_log_close(); }
};

// In local time, here five and a half hours ahead of universal time.
TEST_F(RunLogLines, DateTimeNodeAndProcessBeforeTheText) {
  const char* zone = getenv("TZ");
  const std::string saved_zone = zone ? zone : "";
  setenv("TZ", "ZZZ-5:30", 1);
  tzset();
  std::string reason;
  ASSERT_TRUE(host::run_log_open("run.log", reason)) << reason;
  const time_t before = time(nullptr);
  host::run_log_write("start: one\ntwo\rthree");
  host::run_log_set_node("  7 ");
  host::run_log_end("the caller's carrier was lost", 1);
  host::run_log_set_node("   ");
  host::run_log_end_from_handler("ended by a second signal (SIGTERM) without closing the run", 1);
  const time_t after = time(nullptr);

  const std::vector<std::string> lines = lines_of(testing_pc::read_file("run.log"));
  ASSERT_EQ(lines.size(), 3u);
  const std::string pid = " pid " + std::to_string(getpid()) + ": ";
  const std::string texts[] = {
      " node -" + pid + "start: one two three",
      " node 7" + pid + "end, exit code 1: the caller's carrier was lost",
      " node -" + pid +
          "end, exit code 1: ended by a second signal (SIGTERM) without closing the run",
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_GT(lines[i].size(), 19u);
    EXPECT_EQ(lines[i].substr(19), texts[i]);
    // The local time the line was written, as the C library writes it.
    bool within = false;
    for (time_t t = before; t <= after && !within; ++t) {
      tm local{};
      localtime_r(&t, &local);
      char stamp[32];
      strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
      within = lines[i].compare(0, 19, stamp) == 0;
    }
    EXPECT_TRUE(within) << lines[i];
  }
  if (zone)
    setenv("TZ", saved_zone.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// Nodes that share a log, each opening it for itself and writing long lines at once: every line
// arrives whole, none is lost.
TEST_F(RunLogLines, NodesSharingALogNeverMixTheirLines) {
  constexpr int kNodes = 6, kLines = 300;
  const std::string filler(900, 'x');
  std::vector<pid_t> nodes;
  for (int n = 0; n < kNodes; ++n) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string reason;
      if (!host::run_log_open("shared.log", reason)) _exit(1);
      host::run_log_set_node(std::to_string(n).c_str());
      for (int i = 0; i < kLines; ++i)
        host::run_log_write((std::to_string(i) + " " + filler).c_str());
      _exit(0);
    }
    nodes.push_back(pid);
  }
  for (pid_t pid : nodes) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  static const std::regex kLine(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d node (\d) pid \d+: (\d+) x{900})");
  std::map<int, int> next;  // each node's lines come in its order
  const std::vector<std::string> lines = lines_of(testing_pc::read_file("shared.log"));
  EXPECT_EQ(lines.size(), static_cast<size_t>(kNodes * kLines));
  for (const std::string& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, kLine)) << line.substr(0, 80);
    const int node = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[2]), next[node]++) << node;
  }
}

TEST_F(RunLogLines, ALogThatCannotBeOpenedSaysWhy) {
  std::string reason;
  EXPECT_FALSE(host::run_log_open("no/such/folder/run.log", reason));
  EXPECT_EQ(reason, "No such file or directory");
  host::run_log_write("goes nowhere");  // and harms nothing

  // A FIFO nobody reads is refused at once: the node comes up without its log.
  ASSERT_EQ(mkfifo("fifo.log", 0666), 0);
  testing_pc::FifoWatch watch("fifo.log");
  EXPECT_FALSE(host::run_log_open("fifo.log", reason));
  EXPECT_EQ(reason, "No such device or address");
  EXPECT_FALSE(watch.fired()) << "the open waited for a reader";
}

// In a folder others may change, a link put in the log's place would have the door append to
// any file its user may write: such a folder is refused, unless it is sticky.
TEST_F(RunLogLines, ALogInAFolderOthersMayChangeIsRefused) {
  const std::string dir = folder.path() + "/logs";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  struct Case {
    mode_t mode;
    const char* who;  // nullptr: opened
  } cases[] = {
      {0755, nullptr},
      {01777, nullptr},
      {0775, "its group"},
      {0757, "all users"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chmod(dir.c_str(), c.mode), 0);
    std::string reason;
    const bool opened = host::run_log_open((dir + "/run.log").c_str(), reason);
    host::run_log_close();
    if (c.who == nullptr) {
      EXPECT_TRUE(opened) << std::oct << c.mode << ": " << reason;
    } else {
      EXPECT_FALSE(opened) << std::oct << c.mode;
      EXPECT_EQ(reason, "its folder " + dir + " may be changed by other users (" + c.who +
                            " may write it, and it has no sticky bit); keep the log in a folder "
                            "of the door's user's own, or a sticky one");
    }
  }
}

// A line longer than a line may be keeps its end, where a failure's reason is.
TEST_F(RunLogLines, ALongLineKeepsItsEnd) {
  std::string reason;
  ASSERT_TRUE(host::run_log_open("run.log", reason)) << reason;
  const std::string text =
      "cannot read " + std::string(2000, 'x') + "/roravoro.scr: Permission denied";
  host::run_log_write(text.c_str());
  host::run_log_write("next");
  const std::vector<std::string> lines = lines_of(testing_pc::read_file("run.log"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 1023u);
  EXPECT_NE(lines[0].find(": cannot read xxx"), std::string::npos) << lines[0].substr(0, 80);
  EXPECT_NE(lines[0].find("xxx ... xxx"), std::string::npos);
  EXPECT_TRUE(lines[0].ends_with("xxx/roravoro.scr: Permission denied")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with(": next")) << lines[1];
}

}  // namespace
