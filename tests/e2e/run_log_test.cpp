// The run log (ZIDIVOZO_LOG) of whole runs as a BBS starts them: a caller on a socket from the
// start to the end, a folder the BBS's user cannot write, and a mistyped setting of a native door
// whose standard error is the caller's line. Every failure names the file and the reason, on
// standard error where that is not the caller's, and in the log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "caller.h"
#include "pipe_run.h"
#include "pty_harness.h"
#include "support/as_user.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct LogLine {
  time_t when = 0;
  std::string node, pid, text;
};

// The log's lines, each as the log writes it: "YYYY-MM-DD HH:MM:SS node N pid P: text".
std::vector<LogLine> log_lines(const fs::path& log, std::string& bad) {
  static const std::regex kLine(
      R"(^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d) node (\S+) pid (\d+): (.*)$)");
  std::vector<LogLine> lines;
  const std::string text = testing_pc::read_file(log);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      bad = "no line end after: " + text.substr(start);
      break;
    }
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) {
      bad = "not a log line: " + line;
      continue;
    }
    tm t{};
    t.tm_year = std::stoi(m[1]) - 1900;
    t.tm_mon = std::stoi(m[2]) - 1;
    t.tm_mday = std::stoi(m[3]);
    t.tm_hour = std::stoi(m[4]);
    t.tm_min = std::stoi(m[5]);
    t.tm_sec = std::stoi(m[6]);
    t.tm_isdst = -1;
    lines.push_back(LogLine{mktime(&t), m[7], m[8], m[9]});
  }
  return lines;
}

std::vector<std::string> texts(const std::vector<LogLine>& lines) {
  std::vector<std::string> t;
  for (const LogLine& l : lines) t.push_back(l.text);
  return t;
}

struct RunLog : ::testing::Test {
  testing_pc::ScratchFolder folder;
  fs::path dir = fs::canonical(folder.path());
  fs::path log = dir / "logs" / "zidivozo.log";
  time_t started = time(nullptr);

  void SetUp() override {
    fs::create_directories(dir / "logs");
    testing_pc::copy_example("game.cfg", (dir / "game.cfg").string());
  }
  std::string log_setting() const { return "ZIDIVOZO_LOG=" + log.string(); }
  // The lines, every one well formed and written during the test, by one process.
  std::vector<LogLine> lines() {
    std::string bad;
    std::vector<LogLine> l = log_lines(log, bad);
    EXPECT_EQ(bad, "");
    for (const LogLine& line : l) {
      EXPECT_GE(line.when, started - 1) << line.text;
      EXPECT_LE(line.when, time(nullptr) + 1) << line.text;
      EXPECT_EQ(line.pid, l[0].pid) << line.text;
    }
    return l;
  }
};

// The whole run of a caller on a socket: its start, the drop file with the caller's name and the
// wire, the caller connected, the end with its reason and exit code; the node once the drop file
// has named it, and nothing else of the drop file (it holds the caller's password).
TEST_F(RunLog, ACallerOnASocketFromTheStartToTheEnd) {
  testing_pc::copy_example("DOOR-COM1.SYS", (dir / "DOOR.SYS").string());
  const int port = e2e::free_tcp_port();
  const std::string wire = "listen:127.0.0.1:" + std::to_string(port) + ",utf8";
  e2e::PtyRun sysop;
  e2e::Caller caller;
  ASSERT_TRUE(e2e::pty_start(sysop, {"game.cfg"}, dir, {"ZIDIVOZO_COM1=" + wire, log_setting()}));
  ASSERT_TRUE(e2e::caller_connect(caller, port, 10000, &sysop));
  ASSERT_TRUE(e2e::caller_wait_screen(caller, "p r e s e n t s", 20000, &sysop));
  e2e::caller_hang_up(caller);
  ASSERT_TRUE(e2e::pty_wait_exit(sysop, 20000));
  EXPECT_EQ(sysop.exit_code, 1);

  std::vector<LogLine> l = lines();
  ASSERT_EQ(l.size(), 5u) << testing_pc::read_file(log);
  EXPECT_EQ(l[0].pid, std::to_string(sysop.pid));
  EXPECT_EQ(l[0].text, "start: zidivozo game.cfg in " + dir.string());
  EXPECT_EQ(l[1].text, "ZIDIVOZO_COM1=" + wire +
                           ": waiting for a caller on 127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(l[2].text,
            "open: drop file DOOR.SYS, caller SAMPLE SYSOP, COM1 on ZIDIVOZO_COM1=" + wire);
  EXPECT_TRUE(
      std::regex_match(l[3].text, std::regex(R"(caller connected on COM1 from 127\.0\.0\.1:\d+)")))
      << l[3].text;
  EXPECT_EQ(l[4].text, "end, exit code 1: the caller's carrier was lost");
  for (int i : {0, 1}) EXPECT_EQ(l[i].node, "-") << l[i].text;
  for (int i : {2, 3, 4}) EXPECT_EQ(l[i].node, "1") << l[i].text;
  EXPECT_EQ(testing_pc::read_file(log).find("SECRET"), std::string::npos);
}

// A folder the BBS's user cannot write: no caller gets past the busy lock, and the sysop reads
// which file, where and why, on standard error and in the log, not "Undefined File Error".
TEST_F(RunLog, AFolderTheDoorsUserCannotWriteIsNamedWithTheReason) {
  const fs::path door = dir / "door";
  fs::create_directories(door);
  testing_pc::copy_example("DOOR.SYS", (door / "DOOR.SYS").string());
  testing_pc::copy_example("game.cfg", (door / "game.cfg").string());
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "logs").c_str(), 01777), 0);  // as /tmp: the node user writes there
  ASSERT_EQ(chmod(door.c_str(), 0555), 0);
  e2e::PipeRun run;
  ASSERT_TRUE(e2e::pipe_run_as(run, testing_pc::kNodeUserA, {"game.cfg"}, door,
                               {log_setting(), e2e::kHeadlessOnPurpose}));
  ASSERT_EQ(chmod(door.c_str(), 0755), 0);
  EXPECT_EQ(run.exit_code, 1);
  const std::string busy = "cannot create doorbusy.fil in " + door.string() + ": Permission denied";
  EXPECT_EQ(run.err, "zidivozo: " + busy + "\n");
  EXPECT_FALSE(fs::exists(door / "error.fil"));
  EXPECT_EQ(texts(lines()),
            (std::vector<std::string>{
                "start: zidivozo game.cfg in " + door.string(),
                "open: drop file DOOR.SYS, caller SAMPLE SYSOP, a local run",
                "failure: " + busy,
                "failure: cannot write error.fil in " + door.string() + ": Permission denied",
                "end, exit code 1: " + busy,
            }));
}

// A native door whose standard I/O is the caller's terminal: a mistyped setting must not reach
// the caller, and the log is where the sysop finds it.
TEST_F(RunLog, AMistypedSettingOfANativeDoorIsKeptInTheLogNotShownToTheCaller) {
  testing_pc::copy_example("DOOR-COM1.SYS", (dir / "DOOR.SYS").string());
  e2e::PtyRun bbs;
  ASSERT_TRUE(e2e::pty_start(bbs, {"game.cfg"}, dir,
                             {"ZIDIVOZO_COM1=stdio", "ZIDIVOZO_UART=16550", log_setting()}));
  ASSERT_TRUE(e2e::pty_wait_exit(bbs, 10000));
  EXPECT_EQ(bbs.exit_code, 1);
  EXPECT_EQ(bbs.output, "");
  const std::string uart =
      "ZIDIVOZO_UART=16550 is not a UART this PC can have; use 16550A, 16450 or 8250";
  EXPECT_EQ(texts(lines()), (std::vector<std::string>{
                                "start: zidivozo game.cfg in " + dir.string(),
                                "failure: " + uart,
                                "end, exit code 1: " + uart,
                            }));
}

// Another player in the game is no failure: the run's end says so, with exit code 0.
TEST_F(RunLog, AnotherPlayerInTheGameEndsTheRunWithCodeZero) {
  testing_pc::copy_example("DOOR.SYS", (dir / "DOOR.SYS").string());
  testing_pc::write_file((dir / "doorbusy.fil").string(), "");
  e2e::PipeRun run;
  ASSERT_TRUE(e2e::pipe_run(run, {"game.cfg"}, dir, {log_setting(), e2e::kHeadlessOnPurpose}));
  EXPECT_EQ(run.exit_code, 0);
  // An empty lock may be a sysop's closure or one a crash left: the sysop is told which file.
  const std::string kept = "doorbusy.fil in " + dir.string() +
                           ": not taken over: it is empty, as a sysop makes one to close the "
                           "door; the door stays in use until it is deleted";
  EXPECT_EQ(run.err, "zidivozo: " + kept + "\n");
  std::vector<std::string> t = texts(lines());
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[t.size() - 2], kept);
  EXPECT_EQ(t.back(), "end, exit code 0: another player is in the game (doorbusy.fil)");
}

// The node a board of many nodes names past 999 is the log's node whole, from the drop file's
// opening to the run's end. The five runs (another player in the game: each ends after its
// notice) run side by side, each in a folder of its own.
TEST_F(RunLog, EveryLineNamesTheNodeWholeUpTo65535) {
  const std::string nodes[] = {"1", "999", "1000", "9999", "65535"};
  std::vector<pid_t> runs;
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (const std::string& node : nodes) {
    const fs::path at = dir / ("node" + node);
    testing_pc::write_file((at / "game.cfg").string(),
                           "ZIDIVOZO!\r\nDOOR32.SYS\r\nTEST BBS\r\nTHE SYSOP\r\n");
    testing_pc::write_file(
        (at / "DOOR32.SYS").string(),
        "0\n-1\n38400\nExample BBS\n12\nAnna Example\nanna\n50\n37\n1\n" + node + "\n");
    testing_pc::write_file((at / "doorbusy.fil").string(), "");
    runs.push_back(e2e::headless_start(
        {"game.cfg"}, at.string(),
        {"ZIDIVOZO_LOG=" + (dir / "logs" / node).string(), e2e::kHeadlessOnPurpose}, quiet, quiet));
  }
  close(quiet);
  for (size_t k = 0; k < runs.size(); ++k) {
    const std::string& node = nodes[k];
    int code = -1;
    ASSERT_GT(runs[k], 0) << node;
    ASSERT_TRUE(e2e::headless_wait(runs[k], 20000, code)) << node;
    EXPECT_EQ(code, 0) << node;
    std::string bad;
    const std::vector<LogLine> l = log_lines(dir / "logs" / node, bad);
    EXPECT_EQ(bad, "") << node;
    ASSERT_GE(l.size(), 3u) << testing_pc::read_file((dir / "logs" / node).string());
    EXPECT_EQ(l[0].node, "-") << l[0].text;
    EXPECT_EQ(l[1].text.rfind("open: drop file DOOR32.SYS", 0), 0u) << l[1].text;
    for (size_t i = 1; i < l.size(); ++i) EXPECT_EQ(l[i].node, node) << l[i].text;
  }
}

// A log that cannot be opened costs the caller nothing: the sysop is told, and the game runs.
TEST_F(RunLog, ALogThatCannotBeOpenedIsSaidAndTheRunGoesOn) {
  testing_pc::copy_example("DOOR.SYS", (dir / "DOOR.SYS").string());
  testing_pc::write_file((dir / "doorbusy.fil").string(), "");  // another player: a short run
  e2e::PipeRun run;
  ASSERT_TRUE(e2e::pipe_run(run, {"game.cfg"}, dir,
                            {"ZIDIVOZO_LOG=" + dir.string() + "/no/log", e2e::kHeadlessOnPurpose}));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
            "zidivozo: cannot open the run log ZIDIVOZO_LOG=" + dir.string() +
                "/no/log: No such file or directory\n");
}

}  // namespace
