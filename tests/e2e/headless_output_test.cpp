// A headless node's own standard output and error: whatever becomes of them (a pipe nobody reads,
// a file), the caller's game goes on, and neither gets the local screen's escape sequences.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "caller.h"
#include "pipe_run.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct HeadlessOutput : ::testing::Test {
  testing_pc::ScratchFolder folder;
  std::string dir = folder.path();
  int port = e2e::free_tcp_port();
  e2e::Caller caller;
  pid_t pid = -1;

  void SetUp() override {
    testing_pc::copy_example("game.cfg", dir + "/game.cfg");
    testing_pc::copy_example("DOOR-COM1.SYS", dir + "/DOOR.SYS");
  }
  void TearDown() override {
    e2e::caller_hang_up(caller);
    if (pid > 0 && kill(pid, SIGKILL) == 0) {
      int code;
      e2e::headless_wait(pid, 5000, code);
    }
  }
  bool exists(const char* name) { return testing_pc::file_exists(fs::path(dir) / name); }

  // A node run by a BBS with its standard output on out_fd: a caller on a socket plays until
  // the presents screen, then the BBS sends one SIGTERM; the run must end with the lock gone.
  void play_and_end(int out_fd) {
    int err = open((dir + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(err, 0);
    pid = e2e::headless_start(
        {"game.cfg"}, dir, {"ZIDIVOZO_COM1=listen:127.0.0.1:" + std::to_string(port)}, out_fd, err);
    close(err);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(e2e::caller_connect(caller, port, 10000));
    EXPECT_TRUE(e2e::caller_wait_screen(caller, "p r e s e n t s", 10000))
        << e2e::pty_screen_text(caller.screen);
    kill(pid, SIGTERM);
    int code = -1;
    ASSERT_TRUE(e2e::headless_wait(pid, 10000, code)) << "the first SIGTERM did not end the run";
    pid = -1;
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(exists("doorbusy.fil"));
    std::string err_text = testing_pc::read_file(dir + "/err.txt");
    EXPECT_TRUE(err_text.ends_with("\nzidivozo: ended by SIGTERM\n")) << err_text;
  }
};

TEST_F(HeadlessOutput, AStandardOutputPipeNobodyReadsStopsNothing) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
  // Full before the door starts, and never read: the door's first write to it would wait for ever.
  std::string block(4096, 'x');
  while (write(p[1], block.data(), block.size()) > 0) {}
  fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) & ~O_NONBLOCK);
  play_and_end(p[1]);
  close(p[0]);
  close(p[1]);
}

TEST_F(HeadlessOutput, AStandardOutputFileGetsNoneOfTheScreen) {
  int out = open((dir + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(out, 0);
  play_and_end(out);
  close(out);
  EXPECT_EQ(testing_pc::read_file(dir + "/out.txt"), "");
}

}  // namespace
