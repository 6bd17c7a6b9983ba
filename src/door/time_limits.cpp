#include "door/time_limits.h"

#include <cstddef>
#include <cstdint>

#include "pc/cpu.h"
#include "pc/regs.h"
#include "pc/wait.h"
#include "state/door_state.h"
#include "term/output.h"

namespace {

constexpr int16_t kMinutesPerDay = 1440;

pc::Regs dos_call(uint8_t function) {
  pc::Regs r;
  r.ax = pc::hilo(function, 0);
  pc::int86(0x21, r);
  return r;
}

// Two characters read as a decimal number: leading blanks, an optional sign, digits; else 0.
int two_digit_value(const char* text) {
  int i = 0, sign = 1, value = 0;
  while (i < 2 && text[i] == ' ') ++i;
  if (i < 2 && (text[i] == '-' || text[i] == '+')) sign = text[i++] == '-' ? -1 : 1;
  for (; i < 2 && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return sign * value;
}

// A count of minutes as the 16-bit fields hold it: one past either end stays at that end, so that
// a caller at the lowest count is not turned into one with all the time in the world.
int16_t saturated(int minutes) {
  return static_cast<int16_t>(minutes < INT16_MIN   ? INT16_MIN
                              : minutes > INT16_MAX ? INT16_MAX
                                                    : minutes);
}

int16_t wrap_day(int minutes) {
  return static_cast<int16_t>(minutes < 0 ? minutes + kMinutesPerDay : minutes);
}

// "aa?bb?cc" with two decimal digits each, the separator between them: read on every key poll,
// so it is put together by hand.
void three_two_digit_fields(char* buffer, unsigned a, unsigned b, unsigned c, char separator) {
  const unsigned fields[3] = {a % 100u, b % 100u, c % 100u};
  for (int i = 0; i < 3; ++i) {
    buffer[3 * i] = static_cast<char>('0' + fields[i] / 10);
    buffer[3 * i + 1] = static_cast<char>('0' + fields[i] % 10);
    buffer[3 * i + 2] = i < 2 ? separator : '\0';
  }
}

// The day of a MM/DD/YY date text, counted from a fixed day, so that two of them subtract to the
// days between. Both texts come from read_date_text, so the century of YY needs no guess.
int32_t day_number(const char* mm_dd_yy) {
  const int month = two_digit_value(mm_dd_yy);
  const int day = two_digit_value(mm_dd_yy + 3);
  int year = two_digit_value(mm_dd_yy + 6);
  // Days from 1 March of year 0: the leap day falls at the end of the year counted so.
  if (month <= 2) --year;
  const int era_year = year + 400;  // a year 0 in January counts as the year before: kept positive
  const int month_from_march = (month + 9) % 12;
  return 365 * era_year + era_year / 4 - era_year / 100 + era_year / 400 +
         (153 * month_from_march + 2) / 5 + day - 1;
}

// Whether a whole day has passed since the run started: its date is behind today's by more than a
// day, or by one and the time of day has come round again. The minutes of the time limit wrap at
// midnight, so a limit past a day would otherwise never be reached.
bool a_day_has_passed(const char* today) {
  if (door_state.date_text[0] == '\0') return false;  // the run's clock has not started
  const int32_t days = day_number(today) - day_number(door_state.date_text);
  if (days > 1) return true;
  return days == 1 && minutes_of(door_state.clock_text) >= minutes_of(door_state.start_time_text);
}

}  // namespace

void read_clock_text(char* buffer) {
  pc::Regs t = dos_call(0x2C);
  three_two_digit_fields(buffer, pc::ch(t), pc::cl(t), pc::dh(t), ':');
}

void read_date_text(char* buffer) {
  pc::Regs d = dos_call(0x2A);
  unsigned year = d.cx;
  // Two digits for the year: past 2099 only its last two fit the text.
  unsigned yy = year >= 2000 ? (year - 2000) % 100 : (year - 1900) % 100;
  three_two_digit_fields(buffer, pc::dh(d), pc::dl(d), yy, '/');
}

int16_t minutes_of(const char* hh_mm) {
  char part[2] = {hh_mm[0], hh_mm[0] ? hh_mm[1] : '\0'};
  int hours = two_digit_value(part);
  int minutes = 0;
  if (hh_mm[0] && hh_mm[1] && hh_mm[2]) {
    char low[2] = {hh_mm[3], hh_mm[3] ? hh_mm[4] : '\0'};
    minutes = two_digit_value(low);
  }
  return static_cast<int16_t>(hours * 60 + minutes);
}

int16_t minutes_elapsed() {
  read_clock_text(door_state.clock_text);
  return wrap_day(minutes_of(door_state.clock_text) - minutes_of(door_state.start_time_text));
}

int16_t minutes_left() {
  return saturated(door_state.minutes_remaining - minutes_elapsed());
}

int16_t minutes_to_event() {
  return wrap_day(minutes_of(door_state.event_time) - minutes_of(door_state.clock_text));
}

void door_check_time() {
  // The date before the clock: should midnight fall between the two readings, the day comes out
  // one short, and the next poll, not this one, ends a run that has had its day.
  char today[9];
  read_date_text(today);
  int16_t left = minutes_left();
  if (door_state.drop_kind == PCBOARD_SYS && !door_state.pcboard_old_layout)
    store_pcboard_word(left, 109);
  if (left < 0 || a_day_has_passed(today)) {
    door_state.exit_reason = EXIT_TIME_EXPIRED;
    door_state.must_end = 1;
  }
}

int64_t door_time_unchanged_us() {
  if (door_state.must_end) return pc::kNoChange;
  pc::Regs t = dos_call(0x2C);
  char now[9];
  three_two_digit_fields(now, pc::ch(t), pc::cl(t), 0, ':');
  const int elapsed = wrap_day(minutes_of(now) - minutes_of(door_state.start_time_text));
  const int expiry = door_state.minutes_remaining + 1;  // the first elapsed count that is over
  if (elapsed >= expiry) return 0;
  if (expiry >= kMinutesPerDay) return pc::kNoChange;  // the elapsed count wraps first
  constexpr int64_t kMinuteUs = 60'000'000, kSecondUs = 1'000'000, kHundredthUs = 10'000;
  // To the minute boundary, less the resolution of the DOS time: early rather than late.
  return (expiry - elapsed) * kMinuteUs - pc::dh(t) * kSecondUs - pc::dl(t) * kHundredthUs -
         kHundredthUs;
}

void apply_event_limit() {
  if (door_state.drop_kind != PCBOARD_SYS || door_state.pcboard_old_layout) return;
  if (!door_state.event_active || door_state.event_slide) return;
  int16_t to_event = minutes_to_event();
  if (door_state.minutes_remaining > to_event) {
    door_state.minutes_remaining = to_event;
    show_event_warning();
  }
}

void show_event_warning() {
  door_newline();
  door_set_color(12);
  door_puts_ansi("Warning, Time adjusted due to upcoming event!");
}

void apply_old_layout_allowance() {
  read_clock_text(door_state.clock_text);
  int16_t since_logon =
      wrap_day(minutes_of(door_state.clock_text) - minutes_of(door_state.logon_time));
  door_state.minutes_remaining = saturated(door_state.time_allowed - since_logon);
}

void store_pcboard_word(int16_t value, uint16_t offset) {
  std::vector<uint8_t>& image = door_state.pcboard_image;
  if (static_cast<size_t>(offset) + 2 > image.size()) return;
  auto word = static_cast<uint16_t>(value);
  image[offset] = static_cast<uint8_t>(word & 0xFF);
  image[offset + 1] = static_cast<uint8_t>(word >> 8);
}
