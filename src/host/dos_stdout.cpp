#include "host/dos_stdout.h"

#include <errno.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

// Bytes kept before they are written without waiting for the PC to sleep.
constexpr size_t kFlushAt = 4096;

}  // namespace

bool dos_stdout_open(DosStdout& out, int fd, const UsedByWire& used_by_wire) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) return false;
  if (used_by_wire && used_by_wire(st.st_dev, st.st_ino)) return false;
  out.fd = fd;
  out.pending.clear();
  return true;
}

void dos_stdout_put(DosStdout& out, uint8_t byte) {
  if (out.fd < 0) return;
  out.pending += static_cast<char>(byte);
  if (out.pending.size() >= kFlushAt) dos_stdout_flush(out);
}

void dos_stdout_flush(DosStdout& out) {
  size_t done = 0;
  while (out.fd >= 0 && done < out.pending.size()) {
    ssize_t w = write(out.fd, out.pending.data() + done, out.pending.size() - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
    } else if (w < 0 && errno == EAGAIN) {
      pollfd p{out.fd, POLLOUT, 0};  // a descriptor left without waiting by whoever started us
      poll(&p, 1, -1);
    } else if (w < 0 && errno != EINTR) {
      out.fd = -1;  // nobody reads it any more: what follows has nowhere to go
    }
  }
  out.pending.clear();
}

}  // namespace host
