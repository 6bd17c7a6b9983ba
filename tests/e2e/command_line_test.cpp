// The binary as a BBS or a script runs it, without a terminal: --help and --version, and the one
// line on standard error that tells the sysop why a run ended with exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pipe_run.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using e2e::PipeRun;

struct CommandLine : ::testing::Test {
  testing_pc::ScratchFolder folder;
  std::string dir = folder.path();
  PipeRun run;

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    return names;
  }
  // The sample DOOR.SYS and a configuration that names drop_path.
  void install(const std::string& drop_path) {
    testing_pc::copy_example("DOOR.SYS", dir + "/DOOR.SYS");
    testing_pc::write_file(fs::path(dir) / "game.cfg",
                           "ZIDIVOZO!\r\n" + drop_path + "\r\nThe Owl BBS\r\nJane Sysop\r\n");
  }
};

TEST_F(CommandLine, HelpAndVersionAnswerAndCreateNothing) {
  // A machine configuration the door would refuse does not stand in the way.
  const std::vector<std::string> env{"ZIDIVOZO_DISPLAY=window"};
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--help", "game.cfg"}}) {
    PipeRun help;
    ASSERT_TRUE(e2e::pipe_run(help, args, dir, env)) << args[0];
    EXPECT_EQ(help.exit_code, 0) << args[0];
    EXPECT_EQ(help.err, "") << args[0];
    EXPECT_EQ(help.out.rfind("Usage: zidivozo CONFIG [PORT-SETTING]\n", 0), 0u) << help.out;
  }

  PipeRun version;
  ASSERT_TRUE(e2e::pipe_run(version, {"--version"}, dir, env));
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.err, "");
  const std::string expected = "ZIDIVOZO! 3.1\nbuild " ZIDIVOZO_VERSION;
  EXPECT_EQ(version.out.rfind(expected, 0), 0u) << version.out;
  EXPECT_NE(version.out.find("\nMIT License: "), std::string::npos) << version.out;
  ASSERT_FALSE(version.out.empty());
  EXPECT_EQ(version.out.back(), '\n');
  EXPECT_TRUE(entries().empty());
}

// What a sysop setting a door up needs from the usage: the machine configuration and the wires
// as the sysop writes them, and the exit codes.
TEST_F(CommandLine, HelpNamesTheMachineConfigurationAndTheExitCodes) {
  ASSERT_TRUE(e2e::pipe_run(run, {"--help"}, dir));
  for (const char* text : {"ZIDIVOZO_COM1",
                           "ZIDIVOZO_COM4",
                           "ZIDIVOZO_FOSSIL0",
                           "ZIDIVOZO_FOSSIL9",
                           "ZIDIVOZO_DIGI0",
                           "ZIDIVOZO_DIGI9",
                           "ZIDIVOZO_UART",
                           "16450",
                           "8250",
                           "ZIDIVOZO_DISPLAY",
                           "unix:PATH",
                           "--attach PATH",
                           "--scores [FORMAT] [TABLE]",
                           "ans",
                           "asc",
                           "utf8",
                           "pcb",
                           "wwiv",
                           "pipe",
                           "json",
                           "COMSPEC",
                           "tcp:HOST:PORT",
                           "listen:HOST:PORT",
                           "fd:N",
                           "stdio",
                           ",telnet",
                           ",utf8",
                           "PORT:F:n",
                           "PORT:D:n",
                           "DOOR32.SYS",
                           "roravoro.scr",
                           "doorbusy.fil",
                           "error.fil",
                           "\n  0  ",
                           "\n  1  "}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
  for (size_t start = 0, end; start < run.out.size(); start = end + 1) {
    end = run.out.find('\n', start);
    EXPECT_LT(end - start, 80u) << run.out.substr(start, end - start);
  }
}

TEST_F(CommandLine, StandardOutputThatTakesNothingIsAFailure) {
  std::string command = std::string("exec '") + ZIDIVOZO_BINARY + "' --version 2>&1 >/dev/full";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512];
  std::string err;
  while (size_t n = fread(buf, 1, sizeof buf, p)) err.append(buf, n);
  int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(err, "zidivozo: cannot write to standard output: No space left on device\n");
}

// Anything but the exact options is the configuration file, and a missing one is named with the
// system's reason.
TEST_F(CommandLine, MissingConfigurationFile) {
  ASSERT_TRUE(e2e::pipe_run(run, {"--Help"}, dir));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "zidivozo: cannot open the game configuration file --Help: No such file or "
            "directory\n");
  EXPECT_TRUE(entries().empty());
}

// The drop file is named as the sysop wrote it, with the system's reason.
TEST_F(CommandLine, MissingDropFile) {
  install("node9/door.sys");
  ASSERT_TRUE(e2e::pipe_run(run, {"game.cfg"}, dir));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "zidivozo: cannot open the drop file node9/door.sys: No such file or directory\n");
  EXPECT_FALSE(testing_pc::file_exists(fs::path(dir) / "doorbusy.fil"));
}

TEST_F(CommandLine, UnknownDropFile) {
  install("users.dat");
  testing_pc::write_file(fs::path(dir) / "users.dat", "Ada Player\r\n");
  ASSERT_TRUE(e2e::pipe_run(run, {"game.cfg"}, dir));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "zidivozo: cannot read the drop file users.dat: its name is of no kind the door "
            "knows (Unrecognized BBS file type)\n");
  EXPECT_EQ(testing_pc::read_file(fs::path(dir) / "error.fil"), "Unrecognized BBS file type\r\n");
}

// Another player in the game is no failure: exit code 0 and nothing on standard error.
TEST_F(CommandLine, BusyDoorIsNoFailure) {
  install("DOOR.SYS");
  // Another node's player: the lock of a run of this machine that lives (this test), its record
  // lock held.
  const std::string lock = (fs::path(dir) / "doorbusy.fil").string();
  testing_pc::write_file(lock, "ZIDIVOZO busy lock\r\nhost " + pc::dos_machine_name() +
                                   "\r\nboot " + pc::dos_boot_id() + "\r\nprocess " +
                                   std::to_string(getpid()) +
                                   "\r\nnode 2\r\nstarted 12/22/26 09:15:00\r\n");
  const int held = open(lock.c_str(), O_RDWR | O_CLOEXEC);
  struct flock record_lock = {};
  record_lock.l_type = F_WRLCK;
  record_lock.l_whence = SEEK_SET;
  record_lock.l_start = 0x7FFFFFFF;
  record_lock.l_len = 1;
  ASSERT_EQ(fcntl(held, F_OFD_SETLK, &record_lock), 0);
  ASSERT_TRUE(e2e::pipe_run(run, {"game.cfg"}, dir, {e2e::kHeadlessOnPurpose}));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(testing_pc::file_exists(lock));
  close(held);
}

}  // namespace
