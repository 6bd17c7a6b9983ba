#include "host/report/stderr_report.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "host/report/run_log.h"
#include "host/report/write_without_waiting.h"

namespace host {
namespace {

volatile sig_atomic_t stderr_wire = 0;

constexpr char kPrefix[] = "zidivozo: ";

// While the sysop's terminal is taken over, a line written to it would land on the door's raw
// screen and be gone with it: such lines are held, and written once the terminal is given back.
volatile sig_atomic_t holding = 0;
char held[4096];
volatile sig_atomic_t held_length = 0;

// A reader that is slow gets the line; one that takes nothing (a pipe nobody reads) loses it
// rather than keep the run, or its end, waiting.
constexpr int kReportWaitMs = 200;

void write_all(const char* data, size_t n) {
  write_without_waiting(2, data, n, kReportWaitMs);
}

}  // namespace

void stderr_set_wire(bool is_wire) {
  stderr_wire = is_wire ? 1 : 0;
}

bool stderr_is_wire() {
  return stderr_wire != 0;
}

void report_to_stderr(const char* text) {
  if (stderr_wire) return;
  int saved_errno = errno;  // a signal handler must leave it as it found it
  // Built on the stack and written whole, so that a report from a signal handler neither
  // disturbs one under way nor interleaves with it mid-line.
  char line[1024];
  size_t n = 0;
  for (const char* p = kPrefix; *p; ++p) line[n++] = *p;
  for (const char* p = text ? text : ""; *p && n < sizeof line - 1; ++p) {
    // A line end inside the text would start a second line.
    line[n++] = *p == '\n' || *p == '\r' ? ' ' : *p;
  }
  line[n++] = '\n';
  if (holding && isatty(2)) {
    size_t at = static_cast<size_t>(held_length);
    for (size_t i = 0; i < n && at < sizeof held; ++i) held[at++] = line[i];
    held_length = static_cast<sig_atomic_t>(at);
  } else {
    write_all(line, n);
  }
  errno = saved_errno;
}

void stderr_hold() {
  holding = 1;
}

void stderr_release_held() {
  holding = 0;
  size_t n = static_cast<size_t>(held_length);
  held_length = 0;
  if (n > 0 && !stderr_wire) write_all(held, n);
}

void report_to_log(Report kind, const char* text) {
  if (kind == Report::failure) {
    std::string line = std::string("failure: ") + text;
    run_log_write(line.c_str());
  } else {
    run_log_write(text);
  }
}

void report(Report kind, const char* text) {
  report_to_log(kind, text);
  report_to_stderr(text);
}

void standard_fds_guard() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one.
    int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) close(null);
  }
}

}  // namespace host
