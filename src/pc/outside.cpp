#include "pc/outside.h"

namespace pc {

LocalTime local_time_of(const std::tm& t, int hundredths, int64_t unix_seconds) {
  LocalTime lt;
  lt.year = t.tm_year + 1900;
  lt.month = t.tm_mon + 1;
  lt.day = t.tm_mday;
  lt.hour = t.tm_hour;
  lt.minute = t.tm_min;
  lt.second = t.tm_sec;
  lt.hundredths = hundredths;
  lt.weekday = t.tm_wday;
  lt.unix_seconds = unix_seconds;
  return lt;
}

}  // namespace pc
