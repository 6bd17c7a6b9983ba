#include "host/report/write_without_waiting.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "host/clock/real_clock.h"

namespace host {
namespace {

// A pipe that polls writable takes PIPE_BUF bytes without waiting; a terminal or a socket that
// does has room for at least a small piece. A regular file always has room.
constexpr size_t kSmallPiece = 256;

bool room(int fd, int timeout_ms) {
  pollfd p{fd, POLLOUT, 0};
  int r;
  do {
    r = poll(&p, 1, timeout_ms);
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

}  // namespace

long write_without_waiting(int fd, const void* data, size_t n, int timeout_ms) {
  const int saved_errno = errno;
  struct stat st {};
  const bool known = fstat(fd, &st) == 0;
  const bool regular = known && S_ISREG(st.st_mode);
  const size_t most = known && S_ISFIFO(st.st_mode) ? PIPE_BUF : kSmallPiece;
  const auto* bytes = static_cast<const char*>(data);
  const int64_t give_up_us = real_monotonic_us() + static_cast<int64_t>(timeout_ms) * 1000;
  size_t done = 0;
  long result = 0;
  while (done < n) {
    if (!regular) {
      int64_t left_ms = (give_up_us - real_monotonic_us()) / 1000;
      if (!room(fd, left_ms > 0 ? poll_timeout_ms(left_ms) : 0)) break;
    }
    size_t piece = n - done;
    if (!regular && piece > most) piece = most;
    ssize_t w = write(fd, bytes + done, piece);
    if (w > 0) {
      done += static_cast<size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;  // left non-blocking by whoever started the door, and full
    } else {
      result = -1;
      break;
    }
  }
  errno = saved_errno;
  return result < 0 && done == 0 ? -1 : static_cast<long>(done);
}

}  // namespace host
