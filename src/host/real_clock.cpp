#include "host/real_clock.h"

#include <time.h>

namespace host {

int64_t real_monotonic_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

pc::LocalTime real_local_time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  localtime_r(&ts.tv_sec, &t);
  pc::LocalTime lt;
  lt.year = t.tm_year + 1900;
  lt.month = t.tm_mon + 1;
  lt.day = t.tm_mday;
  lt.hour = t.tm_hour;
  lt.minute = t.tm_min;
  lt.second = t.tm_sec;
  lt.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
  lt.weekday = t.tm_wday;
  lt.unix_seconds = static_cast<int64_t>(ts.tv_sec);
  return lt;
}

}  // namespace host
