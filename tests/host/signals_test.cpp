// The signals a BBS sends, each test in a child process of its own, where the door's handlers are
// installed.
#include "host/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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
// some time after the second break, with exit code 1.
TEST(Signals, SecondBreakEndsAProgramThatIsStuck) {
  EXPECT_EQ(in_child(
                []() -> int {
                  raise(SIGTERM);
                  raise(SIGTERM);
                  for (;;) pause();
                },
                10),
            1);
}

}  // namespace
