// The clock the whole-program tests run the door on: this machine's, running FAST_CLOCK_RATE
// times as fast (kDefaultRate unless set) from its first reading, so that a game played through
// its pauses takes a second or two. It defines the clock room's functions and is
// linked ahead of that room into the tests' binary alone, whose linker then never takes the real
// clock's object: the door's own binary knows of no rate. The monotonic clock and the local time
// are one reading, so that the time limits, worked out from the date and time, fall due when
// the PC's clock says they do. The setting's name is none of the door's ZIDIVOZO_ ones, which a
// server gives each door afresh: a server of this build passes it on to its doors.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cmath>

#include "host/clock/real_clock.h"

namespace host {
namespace {

constexpr double kDefaultRate = 20;

int64_t read_us(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

struct FastClock {
  double rate = kDefaultRate;
  int64_t start_us = 0;       // CLOCK_MONOTONIC when the program started
  int64_t start_wall_us = 0;  // CLOCK_REALTIME then
};

FastClock fast_clock_start() {
  FastClock c;
  if (const char* given = getenv("FAST_CLOCK_RATE")) {
    char* end = nullptr;
    const double rate = strtod(given, &end);
    if (end == given || *end != '\0' || !(rate > 0 && rate <= 1000)) {
      fprintf(stderr, "FAST_CLOCK_RATE=%s: the clock's rate is a number above 0, up to 1000\n",
              given);
      _exit(2);
    }
    c.rate = rate;
  }
  c.start_us = read_us(CLOCK_MONOTONIC);
  c.start_wall_us = read_us(CLOCK_REALTIME);
  return c;
}

// Started at its first reading.
const FastClock& fast_clock() {
  static const FastClock c = fast_clock_start();
  return c;
}

// A reading of CLOCK_MONOTONIC (or its coarse form) on the fast clock.
int64_t faster(int64_t real_us) {
  const FastClock& c = fast_clock();
  const double since = static_cast<double>(real_us - c.start_us) * c.rate;
  return c.start_us + static_cast<int64_t>(std::floor(since));
}

}  // namespace

int64_t real_monotonic_us() {
  return faster(read_us(CLOCK_MONOTONIC));
}

int64_t real_rough_monotonic_us() {
  return faster(read_us(CLOCK_MONOTONIC_COARSE));
}

int64_t real_rough_clock_lag_us() {
  static const int64_t lag = [] {
    timespec res{};
    int64_t step_us = 20'000;
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) == 0)
      step_us = static_cast<int64_t>(res.tv_sec) * 1'000'000 + res.tv_nsec / 1000;
    return static_cast<int64_t>(std::ceil(2 * static_cast<double>(step_us) * fast_clock().rate));
  }();
  return lag;
}

pc::LocalTime real_local_time() {
  const FastClock& c = fast_clock();
  const int64_t wall_us = c.start_wall_us + (real_monotonic_us() - c.start_us);
  const time_t seconds = static_cast<time_t>(wall_us / 1'000'000);
  static time_t second = -1;
  static tm t{};
  if (seconds != second) {
    localtime_r(&seconds, &t);
    second = seconds;
  }
  return pc::local_time_of(t, static_cast<int>(wall_us % 1'000'000 / 10'000),
                           static_cast<int64_t>(seconds));
}

int64_t poll_timeout_us(int64_t clock_us) {
  if (clock_us <= 0) return clock_us;
  return static_cast<int64_t>(std::ceil(static_cast<double>(clock_us) / fast_clock().rate));
}

}  // namespace host
