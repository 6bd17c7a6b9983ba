#include "host/report/run_log.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "host/report/folder_rights.h"
#include "host/report/log_text.h"

namespace host {
namespace {

int log_fd = -1;
char node_text[16] = "-";
long zone_offset_s = 0;  // local time minus universal time, as last found

// The civil date of a day counted from 1970-01-01 (the proleptic Gregorian calendar).
void civil_date(long days, long& year, int& month, int& day) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long of_era = days - era * 146097;
  const long year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
  const long day_of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long month_index = (5 * day_of_year + 2) / 153;
  day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
}

// The line is built in a buffer of its own, without allocating, so that a handler may write one.
struct Line {
  char text[1024];
  size_t n = 0;
  void put(const char* s) {
    for (; *s && n < sizeof text - 1; ++s) text[n++] = *s == '\n' || *s == '\r' ? ' ' : *s;
  }
  // A text too long for the line keeps its end, where the reason is, and loses its middle.
  void put_ending(const char* s) {
    constexpr char kCut[] = " ... ";
    constexpr size_t kEnd = 256;
    const size_t length = strlen(s), room = sizeof text - 1 - n;
    if (length <= room) return put(s);
    const size_t start = room > kEnd + sizeof kCut ? room - kEnd - (sizeof kCut - 1) : 0;
    for (size_t i = 0; i < start; ++i) text[n++] = s[i] == '\n' || s[i] == '\r' ? ' ' : s[i];
    put(kCut);
    put(s + length - (sizeof text - 1 - n));
  }
  void put_number(long v, int width) {
    char digits[24];
    int k = 0;
    bool negative = v < 0;
    unsigned long u =
        negative ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
      digits[k++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    while (k < width) digits[k++] = '0';
    if (negative && n < sizeof text - 1) text[n++] = '-';
    while (k > 0 && n < sizeof text - 1) text[n++] = digits[--k];
  }
};

void append(const char* head, const char* text) {
  if (log_fd < 0) return;
  const int saved_errno = errno;
  const long local = static_cast<long>(time(nullptr)) + zone_offset_s;
  long days = local / 86400, second_of_day = local % 86400;
  if (second_of_day < 0) {
    second_of_day += 86400;
    --days;
  }
  long year;
  int month, day;
  civil_date(days, year, month, day);

  Line line;
  line.put_number(year, 4);
  line.put("-");
  line.put_number(month, 2);
  line.put("-");
  line.put_number(day, 2);
  line.put(" ");
  line.put_number(second_of_day / 3600, 2);
  line.put(":");
  line.put_number(second_of_day / 60 % 60, 2);
  line.put(":");
  line.put_number(second_of_day % 60, 2);
  line.put(" node ");
  line.put(node_text);
  line.put(" pid ");
  line.put_number(getpid(), 1);
  line.put(": ");
  if (head) line.put(head);
  line.put_ending(text ? text : "");
  line.text[line.n++] = '\n';

  // The lock keeps another node's line out of the middle of this one wherever appending alone
  // would not (a file system shared over the network); where there are no locks, the line still
  // goes in one write.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  int locked;
  do {
    locked = fcntl(log_fd, F_SETLKW, &whole);
  } while (locked != 0 && errno == EINTR);
  size_t done = 0;
  while (done < line.n) {
    ssize_t w = write(log_fd, line.text + done, line.n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  if (locked == 0) {
    whole.l_type = F_UNLCK;
    fcntl(log_fd, F_SETLK, &whole);
  }
  errno = saved_errno;
}

void find_zone_offset() {
  time_t now = time(nullptr);
  tm local{};
  if (localtime_r(&now, &local)) zone_offset_s = local.tm_gmtoff;
}

}  // namespace

bool run_log_open(const char* path, std::string& reason) {
  run_log_close();
  // Where others may change the log's folder, they may put a link to any file this user may
  // write in the log's place, and the door would append to that file.
  const std::string folder = folder_of(path);
  struct stat st {};
  if (stat(folder.c_str(), &st) == 0) {
    if (const std::string who = folder_changers(st); !who.empty()) {
      reason = "its folder " + folder + " may be changed by other users (" + who +
               " may write it, and it has no sticky bit); keep the log in a folder of the "
               "door's user's own, or a sticky one";
      return false;
    }
  }
  // Not waiting for a reader should the log be a FIFO; a full one then loses the line.
  log_fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (log_fd < 0) {
    reason = strerror(errno);
    return false;
  }
  find_zone_offset();
  return true;
}

void run_log_set_node(const char* node) {
  const char* start = node;
  while (*start == ' ') ++start;
  size_t n = strlen(start);
  while (n > 0 && start[n - 1] == ' ') --n;
  if (n == 0) {
    strcpy(node_text, "-");
    return;
  }
  if (n > sizeof node_text - 1) n = sizeof node_text - 1;
  memcpy(node_text, start, n);
  node_text[n] = '\0';
}

void run_log_write(const char* text) {
  if (log_fd < 0) return;
  find_zone_offset();
  append(nullptr, log_text(text).c_str());
}

void run_log_end(const char* why, int exit_code) {
  if (log_fd < 0) return;
  find_zone_offset();
  run_log_end_from_handler(why, exit_code);
}

void run_log_end_from_handler(const char* why, int exit_code) {
  Line head;
  head.put("end, exit code ");
  head.put_number(exit_code, 1);
  head.put(": ");
  head.text[head.n] = '\0';
  append(head.text, why);
}

void run_log_close() {
  if (log_fd >= 0) close(log_fd);
  log_fd = -1;
  strcpy(node_text, "-");
}

}  // namespace host
