#include "host/clock/real_clock.h"

#include <time.h>

namespace host {

int64_t real_monotonic_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

int64_t real_rough_monotonic_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

int64_t real_rough_clock_lag_us() {
  // Its step, twice over: an interrupt handled late still falls within.
  static const int64_t lag = [] {
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) != 0) return int64_t{20'000};
    return 2 * (static_cast<int64_t>(res.tv_sec) * 1'000'000 + res.tv_nsec / 1000);
  }();
  return lag;
}

pc::LocalTime real_local_time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The door reads the time on every key poll: the calendar is worked out once a second.
  static time_t second = -1;
  static tm t{};
  if (ts.tv_sec != second) {
    localtime_r(&ts.tv_sec, &t);
    second = ts.tv_sec;
  }
  return pc::local_time_of(t, static_cast<int>(ts.tv_nsec / 10'000'000),
                           static_cast<int64_t>(ts.tv_sec));
}

int64_t poll_timeout_us(int64_t clock_us) {
  return clock_us;
}

}  // namespace host
