// The signals a BBS sends, each test in a child process of its own, where the door's handlers are
// installed.
#include "host/process/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "host/clock/real_clock.h"
#include "host/process/last_resort.h"
#include "host/report/run_log.h"
#include "host/wire/descriptor_modes.h"
#include "pc/dos.h"
#include "pc/sudden_end.h"
#include "support/scratch_folder.h"

namespace {

// Runs body in a child with the door's handlers: its exit code, or -1 when it has not ended
// within the seconds given (it is then killed).
int in_child(int (*body)(), int seconds) {
  pid_t pid = fork();
  if (pid == 0) {
    host::signals_install();
    _exit(body());
  }
  for (int i = 0; i < seconds * 100; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    usleep(10'000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

TEST(Signals, FirstBreakAsksForTheEndTheSecondForTheEndNow) {
  EXPECT_EQ(in_child(
                [] {
                  raise(SIGTERM);
                  if (!host::signals_pending() || !host::signals_take_break()) return 10;
                  if (host::signals_take_end_now() || host::signals_pending()) return 11;
                  raise(SIGINT);
                  if (!host::signals_pending() || !host::signals_take_break()) return 12;
                  if (!host::signals_take_end_now()) return 13;
                  // Each is handed over once.
                  if (host::signals_pending() || host::signals_take_end_now()) return 14;
                  const char* text = host::signals_break_text();
                  if (!text || std::string(text) != "ended at once by a second signal (SIGINT)")
                    return 15;
                  return 0;
                },
                10),
            0);
}

// A door that cannot get to its end by itself (stuck outside the PC) is ended from the handler
// some time after the second break, with exit code 1, and its run log says so last.
TEST(Signals, SecondBreakEndsAProgramThatIsStuck) {
  testing_pc::ScratchFolder folder;
  EXPECT_EQ(in_child(
                []() -> int {
                  std::string reason;
                  if (!host::run_log_open("run.log", reason)) return 2;
                  raise(SIGTERM);
                  raise(SIGTERM);
                  for (;;) pause();
                },
                10),
            1);
  const std::string log = testing_pc::read_file("run.log");
  const std::string end =
      ": end, exit code 1: ended at once by a second signal (SIGTERM) while the run was stuck\n";
  ASSERT_GE(log.size(), end.size());
  EXPECT_EQ(log.substr(log.size() - end.size()), end);
}

// While the sysop's shell runs in the foreground, the Ctrl-C typed on the door's terminal is the
// shell's; a SIGINT anybody sends the door is a break as ever, and so is Ctrl-C once it is over.
TEST(Signals, TheKeyboardsCtrlCWhileAProgramRunsIsTheProgramsOwn) {
  EXPECT_EQ(in_child(
                []() -> int {
                  // A terminal of this process's own, as the sysop's is the door's.
                  int master, slave;
                  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 10;
                  if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) return 11;
                  auto ctrl_c = [&] {
                    host::signals_drain();
                    ssize_t w = write(master, "\x03", 1);  // the terminal raises SIGINT
                    (void)w;
                    pollfd p{host::signals_wake_fd(), POLLIN, 0};
                    poll(&p, 1, 500);
                  };
                  host::signals_child_started();
                  ctrl_c();
                  if (host::signals_take_break()) return 12;
                  raise(SIGINT);
                  if (!host::signals_take_break()) return 13;
                  host::signals_child_ended();
                  ctrl_c();
                  if (!host::signals_take_break()) return 14;
                  return 0;
                },
                10),
            0);
}

// Stuck where no break reaches it, the door is ended from the handler, and still leaves nothing
// behind: its drop file written back, its busy lock and display socket gone, its shell's whole
// process group ended.
TEST(Signals, ARunEndedFromTheHandlerLeavesNothingBehind) {
  testing_pc::ScratchFolder folder;
  testing_pc::write_file("pcboard.sys", " 0 as read");
  testing_pc::write_file("doorbusy.fil", "");
  testing_pc::write_file("node.sock", "");  // stands for the socket: only a socket is removed
  int group_pipe[2];
  ASSERT_EQ(pipe(group_pipe), 0);
  static int report_fd;
  report_fd = group_pipe[1];
  EXPECT_EQ(in_child(
                []() -> int {
                  static char image[] = " 0 as read";
                  uint16_t handle;
                  if (pc::dos_open("PCBOARD.SYS", pc::Access::read_write, pc::Share::deny_all,
                                   handle) != pc::kDosOk)
                    return 10;
                  pc::sudden_end_write_back(handle, image, sizeof image - 1);
                  image[0] = '-';
                  image[1] = '1';  // the sysop's toggle, changed later
                  pc::sudden_end_remove("doorbusy.fil");
                  struct stat st {};
                  stat("node.sock", &st);
                  host::last_resort_socket("node.sock", st.st_dev, st.st_ino);
                  // The shell, and a child of its that ignores the hang-up; each says who it
                  // is, so that the test can end them whatever happens.
                  pid_t shell = fork();
                  if (shell == 0) {
                    setpgid(0, 0);
                    signal(SIGTERM, SIG_DFL);
                    signal(SIGHUP, SIG_IGN);
                    pid_t me = getpid();
                    ssize_t w = write(report_fd, &me, sizeof me);
                    if (fork() == 0) {
                      me = getpid();
                      w = write(report_fd, &me, sizeof me);
                    }
                    (void)w;
                    for (;;) pause();
                  }
                  setpgid(shell, shell);
                  host::last_resort_program(shell, -1);
                  raise(SIGTERM);
                  raise(SIGTERM);
                  for (;;) pause();
                },
                10),
            1);
  close(group_pipe[1]);
  // The shell's pid and its child's, as far as they came; the wait for them is bounded, since a
  // door that failed may have left them running with the pipe open.
  pid_t started[2] = {-1, -1};
  size_t got = 0;
  const int64_t give_up = host::real_monotonic_us() + 5'000'000;
  while (got < sizeof started && host::real_monotonic_us() < give_up) {
    pollfd readable{group_pipe[0], POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    const ssize_t n =
        read(group_pipe[0], reinterpret_cast<char*>(started) + got, sizeof started - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(group_pipe[0]);
  EXPECT_EQ(got, sizeof started) << "the shell and its child said who they are";
  EXPECT_EQ(testing_pc::read_file("pcboard.sys"), "-1 as read");
  EXPECT_FALSE(testing_pc::file_exists("doorbusy.fil"));
  EXPECT_TRUE(testing_pc::file_exists("node.sock")) << "not a socket: left alone";
  // The shell and its child, adopted elsewhere once the shell is gone, are dead too.
  for (pid_t p : started) {
    if (p <= 0) continue;
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i, usleep(10'000)) {
      std::string stat = testing_pc::read_file("/proc/" + std::to_string(p) + "/stat");
      size_t paren = stat.rfind(')');
      gone = paren == std::string::npos || stat.substr(paren + 2, 1) == "Z";
    }
    EXPECT_TRUE(gone) << p;
    if (!gone) kill(p, SIGKILL);
  }
}

// A file that would grow past the size limit the BBS set is a write that fails, as on a full
// disk: the door goes on to its end (and removes its busy lock) instead of dying of the signal.
TEST(Signals, AFileSizeLimitIsAFailedWriteNotTheEnd) {
  testing_pc::ScratchFolder folder;
  EXPECT_EQ(in_child(
                []() -> int {
                  rlimit limit{16, 16};
                  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
                  int fd = open("grown", O_WRONLY | O_CREAT, 0600);
                  if (fd < 0) return 11;
                  const char bytes[32] = {};
                  if (write(fd, bytes, sizeof bytes) != 16) return 12;
                  if (write(fd, bytes, sizeof bytes) != -1 || errno != EFBIG) return 13;
                  return 0;
                },
                10),
            0);
}

// A door that dies, or is ended from the handler, gives the caller's terminal back as it found it:
// a BBS gets its line back in its own modes, blocking as before.
int caller_terminal = -1;

TEST(Signals, ADoorThatDiesGivesTheCallersTerminalBack) {
  struct Case {
    const char* what;
    int (*body)();
    int exit_code;  // 0: any failure (a crash may end in a sanitizer's own handler)
  };
  const Case cases[] = {
      {"a crash",
       []() -> int {
         static host::DescriptorModes modes;
         host::descriptor_take(modes, caller_terminal);
         raise(SIGSEGV);
         return 0;
       },
       0},
      {"a door stuck after the second break",
       []() -> int {
         static host::DescriptorModes modes;
         host::descriptor_take(modes, caller_terminal);
         raise(SIGTERM);
         raise(SIGTERM);
         for (;;) pause();
       },
       1},
  };
  for (const Case& c : cases) {
    int master = -1;
    ASSERT_EQ(openpty(&master, &caller_terminal, nullptr, nullptr, nullptr), 0);
    termios found{};
    ASSERT_EQ(tcgetattr(caller_terminal, &found), 0);
    ASSERT_TRUE(found.c_lflag & ICANON);
    int flags = fcntl(caller_terminal, F_GETFL);
    ASSERT_FALSE(flags & O_NONBLOCK);

    const int exit_code = in_child(c.body, 10);
    if (c.exit_code == 0) {
      EXPECT_GT(exit_code, 0) << c.what;
    } else {
      EXPECT_EQ(exit_code, c.exit_code) << c.what;
    }
    termios after{};
    ASSERT_EQ(tcgetattr(caller_terminal, &after), 0);
    EXPECT_EQ(after.c_lflag, found.c_lflag) << c.what;
    EXPECT_EQ(after.c_iflag, found.c_iflag) << c.what;
    EXPECT_EQ(after.c_oflag, found.c_oflag) << c.what;
    EXPECT_TRUE(std::equal(after.c_cc, after.c_cc + NCCS, found.c_cc)) << c.what;
    EXPECT_EQ(fcntl(caller_terminal, F_GETFL), flags) << c.what;
    close(master);
    close(caller_terminal);
  }
}

}  // namespace
