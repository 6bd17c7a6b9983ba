/*
 * Sends bytes through a DosStdout into a pipe and checks that they arrive in order, that a
 * vanished reader ends the output, and which descriptors can be opened.
 */
#include "host/dos_stdout.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace {

// Stops at end of file or at an error; an empty non-blocking pipe gives EAGAIN, so this returns
// instead of waiting.
std::string drain(int fd) {
  std::string got;
  char buf[8192];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  return got;
}

TEST(DosStdout, PipeGetsEveryByteInOrder) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_NONBLOCK), 0);
  host::DosStdout out;
  ASSERT_TRUE(host::dos_stdout_open(out, p[1]));
  std::string sent;
  for (int i = 0; i < 5000; ++i) sent += static_cast<char>(i % 256);  // more than one write's worth
  for (char c : sent) host::dos_stdout_put(out, static_cast<uint8_t>(c));
  // Some bytes may leave during the puts and the rest at the flush, so both drains are joined
  // before comparing.
  std::string got = drain(p[0]);
  host::dos_stdout_flush(out);
  got += drain(p[0]);
  EXPECT_EQ(got, sent);
  close(p[0]);
  auto previous = signal(SIGPIPE, SIG_IGN);  // as the door has it
  host::dos_stdout_put(out, 'x');            // nobody reads it any more
  host::dos_stdout_flush(out);
  signal(SIGPIPE, previous);
  EXPECT_EQ(out.fd, -1);
  close(p[1]);
}

TEST(DosStdout, OnlyAFileOrAPipeNoWireUses) {
  host::DosStdout out;
  int null = open("/dev/null", O_WRONLY);
  EXPECT_FALSE(host::dos_stdout_open(out, null)) << "a device, as a terminal is";
  close(null);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // True claims the pipe for a wire: the open is refused and fd stays -1.
  EXPECT_FALSE(host::dos_stdout_open(out, p[1], [](dev_t, ino_t) { return true; }));
  EXPECT_EQ(out.fd, -1);
  EXPECT_TRUE(host::dos_stdout_open(out, p[1], [](dev_t, ino_t) { return false; }));
  close(p[0]);
  close(p[1]);
}

}  // namespace
