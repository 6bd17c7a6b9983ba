// The caller's time limit and the clock texts, on the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "door/time_limits.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "support/virtual_pc.h"

namespace {

using testing_pc::kSecond;
using testing_pc::VirtualWiring;

// The run's clock as door_open starts it.
void start_clock() {
  read_date_text(door_state.date_text);
  read_clock_text(door_state.clock_text);
  read_clock_text(door_state.start_time_text);
}

class TimeLimits : public ::testing::Test {
 protected:
  void power_on_at(int hour, int minute, int second) {
    machine.emplace(VirtualWiring(2026, 12, 22, hour, minute, second));
    testing_pc::reset_door_records();
  }
  int64_t now() { return machine->wiring.now(); }
  void advance_to_seconds(int64_t s) { machine->wiring.advance(s * kSecond - now()); }
  std::optional<testing_pc::VirtualPc> machine;
};

TEST_F(TimeLimits, ClockAndDateTexts) {
  power_on_at(9, 5, 7);
  start_clock();
  EXPECT_STREQ(door_state.date_text, "12/22/26");
  EXPECT_STREQ(door_state.start_time_text, "09:05:07");
}

TEST_F(TimeLimits, ExpiryComesAtTheMinuteBoundaryAfterTheAllowance) {
  struct {
    int start_second;
    int64_t last_ok, first_expired;  // seconds after the start
  } cases[] = {
      {59, 10 * 60, 10 * 60 + 1},  // 10:00:59: cut off at 10:11:00, 10 min 1 s of play
      {0, 11 * 60 - 1, 11 * 60},   // 10:00:00: cut off at 10:11:00, 11 minutes
  };
  for (auto c : cases) {
    power_on_at(10, 0, c.start_second);
    door_state.minutes_remaining = 10;
    start_clock();
    advance_to_seconds(c.last_ok);
    door_check_time();
    EXPECT_EQ(door_state.must_end, 0) << c.start_second;
    advance_to_seconds(c.first_expired);
    door_check_time();
    EXPECT_EQ(door_state.must_end, 1) << c.start_second;
    EXPECT_EQ(door_state.exit_reason, EXIT_TIME_EXPIRED);
  }
}

TEST_F(TimeLimits, ElapsedTimeWrapsAtMidnight) {
  power_on_at(23, 58, 0);
  start_clock();
  advance_to_seconds(5 * 60);
  EXPECT_EQ(minutes_elapsed(), 5);
  EXPECT_STREQ(door_state.clock_text, "00:03:00");
}

TEST_F(TimeLimits, ZeroMinutesLastsToTheNextBoundaryNegativeEndsAtOnce) {
  power_on_at(10, 0, 30);
  door_state.minutes_remaining = 0;
  start_clock();
  door_check_time();
  EXPECT_EQ(door_state.must_end, 0);
  advance_to_seconds(30);
  door_check_time();
  EXPECT_EQ(door_state.must_end, 1);

  power_on_at(10, 0, 30);
  door_state.minutes_remaining = -1;
  start_clock();
  door_check_time();
  EXPECT_EQ(door_state.must_end, 1);
}

void newer_pcboard_run(const char* event, uint16_t active, uint16_t slide, int16_t minutes) {
  door_state.drop_kind = PCBOARD_SYS;
  door_state.pcboard_old_layout = 0;
  door_state.pcboard_image.assign(129, ' ');
  std::strcpy(door_state.event_time, event);
  door_state.event_active = active;
  door_state.event_slide = slide;
  door_state.minutes_remaining = minutes;
}

// Whether the event warning stands anywhere on the local screen.
bool event_warning_shown() {
  for (int row = 1; row <= 25; ++row)
    if (testing_pc::screen_row(row).find("Warning, Time adjusted due to upcoming event!") !=
        std::string::npos)
      return true;
  return false;
}

TEST_F(TimeLimits, EventRuleCutsTheAllowanceShortOnlyForAFixedEvent) {
  struct {
    const char* event;
    uint16_t active, slide;
    int16_t before, after;
    bool warned;
  } cases[] = {
      {"12:30", 1, 0, 90, 30, true},   {"12:30", 1, 0, 31, 30, true},
      {"12:30", 1, 0, 30, 30, false},  // the allowance ends with the event: nothing to adjust
      {"12:30", 1, 0, 20, 20, false},  {"12:30", 1, 1, 90, 90, false},
      {"12:30", 0, 0, 90, 90, false},  {"12:00", 1, 0, 45, 0, true},
      {"01:00", 1, 0, 900, 780, true},
  };
  for (auto c : cases) {
    power_on_at(12, 0, 0);
    door_state.display_on = 1;
    newer_pcboard_run(c.event, c.active, c.slide, c.before);
    start_clock();
    apply_event_limit();
    EXPECT_EQ(door_state.minutes_remaining, c.after) << c.event << " " << c.before;
    EXPECT_EQ(event_warning_shown(), c.warned) << c.event << " " << c.before;
  }
}

TEST_F(TimeLimits, EventTomorrowCountsFromTonight) {
  power_on_at(23, 0, 0);
  newer_pcboard_run("01:00", 1, 0, 500);
  start_clock();
  EXPECT_EQ(minutes_to_event(), 120);
}

TEST_F(TimeLimits, TextDropFilesAndTheOlderLayoutGetNoEventRule) {
  power_on_at(12, 0, 0);
  newer_pcboard_run("12:30", 1, 0, 90);
  door_state.drop_kind = DOOR_SYS;
  start_clock();
  apply_event_limit();
  EXPECT_EQ(door_state.minutes_remaining, 90);
  door_state.drop_kind = PCBOARD_SYS;
  door_state.pcboard_old_layout = 1;
  apply_event_limit();
  EXPECT_EQ(door_state.minutes_remaining, 90);
}

// The minutes elapsed wrap at midnight, so a limit of a day or more would never be reached: the
// run ends once the time of day it started at comes round again, whatever the limit; what the
// time checks write back stays the wrapped count.
TEST_F(TimeLimits, ALimitPastADayEndsTheRunADayAfterItBegan) {
  constexpr int64_t kDay = 24 * 60 * 60;
  for (int16_t limit : {1439, 1440, 2000, 32767}) {
    power_on_at(10, 0, 30);
    newer_pcboard_run("00:00", 0, 0, limit);
    start_clock();
    for (int64_t at : {int64_t{14 * 60 * 60}, int64_t{14 * 60 * 60 + 30}, kDay - 31}) {
      advance_to_seconds(at);  // past midnight, then up to 09:59:59 of the next day
      door_check_time();
      EXPECT_EQ(door_state.must_end, 0) << limit << " at " << at;
    }
    advance_to_seconds(kDay - 30);  // 10:00:00
    door_check_time();
    EXPECT_EQ(door_state.must_end, 1) << limit;
    EXPECT_EQ(door_state.exit_reason, EXIT_TIME_EXPIRED) << limit;
    const std::vector<uint8_t>& image = door_state.pcboard_image;
    EXPECT_EQ(static_cast<int16_t>(image[109] | image[110] << 8), limit) << limit;
  }
}

// A day is counted across the ends of months and years as well: New Year's midnight does not
// end a day-long run, and a run from February into March (leap day or not) reaches its day.
TEST_F(TimeLimits, ADayIsADayAcrossMonthsAndYears) {
  constexpr int64_t kDay = 24 * 60 * 60;
  struct {
    int year, month, day;
  } starts[] = {{2026, 12, 31}, {2027, 2, 28}, {2028, 2, 28}, {2028, 2, 29}, {2027, 1, 31}};
  for (const auto& d : starts) {
    machine.emplace(VirtualWiring(d.year, d.month, d.day, 10, 0, 30));
    testing_pc::reset_door_records();
    door_state.minutes_remaining = 32767;
    start_clock();
    const std::string what = std::string(door_state.date_text);
    for (int64_t at : {int64_t{14 * 60 * 60}, kDay - 31}) {  // past midnight, then 09:59:59
      advance_to_seconds(at);
      door_check_time();
      EXPECT_EQ(door_state.must_end, 0) << what << " at " << at;
    }
    advance_to_seconds(kDay - 30);  // 10:00:00 the next day
    door_check_time();
    EXPECT_EQ(door_state.must_end, 1) << what;
  }
}

TEST_F(TimeLimits, DaysWithoutATimeCheckEndTheRunAtTheNextOne) {
  // The sysop's shell, say, held the door for two days and a few hours.
  power_on_at(10, 0, 0);
  door_state.minutes_remaining = 600;
  start_clock();
  advance_to_seconds(2 * 24 * 60 * 60 + 3 * 60 * 60);
  door_check_time();
  EXPECT_EQ(door_state.must_end, 1);
}

TEST_F(TimeLimits, TimeCheckWritesTheMinutesLeftIntoTheNewerImage) {
  power_on_at(10, 0, 0);
  newer_pcboard_run("00:00", 0, 0, 2);
  start_clock();
  advance_to_seconds(60);
  door_check_time();
  EXPECT_EQ(door_state.pcboard_image[109], 1);
  EXPECT_EQ(door_state.pcboard_image[110], 0);
  advance_to_seconds(3 * 60);
  door_check_time();
  EXPECT_EQ(door_state.must_end, 1);
  EXPECT_EQ(door_state.pcboard_image[109], 0xFF);
  EXPECT_EQ(door_state.pcboard_image[110], 0xFF);

  // The older layout holds something else there, and it is written back as it was read.
  door_state.pcboard_old_layout = 1;
  door_state.pcboard_image.assign(128, ' ');
  door_check_time();
  EXPECT_EQ(door_state.pcboard_image, std::vector<uint8_t>(128, ' '));
}

// The lowest count a PCBOARD.SYS can hold stays the lowest: the run ends at the first check, and
// the file goes back with it, never with the count turned round to the highest.
TEST_F(TimeLimits, MinutesLeftSaturateAtTheLowestCount) {
  power_on_at(10, 0, 0);
  newer_pcboard_run("00:00", 0, 0, INT16_MIN);
  start_clock();
  for (int minute : {0, 1, 30}) {
    advance_to_seconds(minute * 60);
    EXPECT_EQ(minutes_left(), INT16_MIN) << minute;
    door_check_time();
    EXPECT_EQ(door_state.must_end, 1) << minute;
    EXPECT_EQ(door_state.exit_reason, EXIT_TIME_EXPIRED) << minute;
    EXPECT_EQ(door_state.pcboard_image[109], 0x00) << minute;
    EXPECT_EQ(door_state.pcboard_image[110], 0x80) << minute;
  }
  // The older layout's allowance, counted from a logon long ago, saturates the same way.
  door_state.time_allowed = INT16_MIN;
  std::strcpy(door_state.logon_time, "09:00");
  apply_old_layout_allowance();
  EXPECT_EQ(door_state.minutes_remaining, INT16_MIN);
}

TEST_F(TimeLimits, OlderLayoutAllowanceCountsFromTheLogon) {
  struct {
    int hour, minute;
    const char* logon;
    int16_t left;
  } cases[] = {
      {10, 45, "10:15", 30},
      {0, 10, "23:50", 40},  // logged on before midnight
      {10, 15, "10:15", 60},
  };
  for (auto c : cases) {
    power_on_at(c.hour, c.minute, 0);
    door_state.time_allowed = 60;
    std::strcpy(door_state.logon_time, c.logon);
    apply_old_layout_allowance();
    EXPECT_EQ(door_state.minutes_remaining, c.left) << c.logon;
  }
}

TEST_F(TimeLimits, MinutesOfReadsTwoDigitPartsAndTakesZeroForNone) {
  EXPECT_EQ(minutes_of("12:34"), 754);
  EXPECT_EQ(minutes_of("12-34"), 754);
  EXPECT_EQ(minutes_of("  :  "), 0);
  EXPECT_EQ(minutes_of("ab:cd"), 0);
  EXPECT_EQ(minutes_of(""), 0);
}

}  // namespace
