#include "host/dos_stdout.h"

#include <sys/stat.h>

#include "host/report/write_without_waiting.h"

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
  // A reader that takes nothing costs the text, never memory.
  if (out.pending.size() < kDosStdoutPendingMost) out.pending += static_cast<char>(byte);
  if (out.pending.size() >= kFlushAt) dos_stdout_flush(out);
}

void dos_stdout_flush(DosStdout& out, int timeout_ms) {
  if (out.fd < 0 || out.pending.empty()) return;
  long w = write_without_waiting(out.fd, out.pending.data(), out.pending.size(), timeout_ms);
  if (w < 0) {
    out.fd = -1;  // nobody reads it any more: what follows has nowhere to go
    out.pending.clear();
  } else {
    out.pending.erase(0, static_cast<size_t>(w));
  }
}

}  // namespace host
