#include "support/virtual_pc.h"

#include <algorithm>
#include <ctime>

#include "pc/cpu.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/timer.h"
#include "pc/video.h"

namespace testing_pc {

VirtualOutside::VirtualOutside(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  start_unix_ = static_cast<int64_t>(timegm(&tm));
}

pc::LocalTime VirtualOutside::local_time() {
  int64_t unix_us = start_unix_ * kSecond + now_;
  std::time_t t = static_cast<std::time_t>(unix_us / kSecond);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return pc::local_time_of(tm, static_cast<int>(unix_us % kSecond / 10000),
                           static_cast<int64_t>(t));
}

void VirtualOutside::at(int64_t t_us, std::function<void()> fn) {
  events_.emplace(t_us, std::move(fn));
}

void VirtualOutside::run_due_events() {
  while (!events_.empty() && events_.begin()->first <= now_) {
    auto fn = std::move(events_.begin()->second);
    events_.erase(events_.begin());
    fn();
  }
}

void VirtualOutside::idle_until(int64_t deadline_us) {
  int64_t next =
      wakes_at_every_tick ? std::min(deadline_us, pc::timer_next_tick_us()) : deadline_us;
  if (!events_.empty() && events_.begin()->first < next) next = events_.begin()->first;
  if (next > now_) {
    now_ = next;
    ++sleeps;
  }
  run_due_events();
}

int VirtualOutside::run_program(const std::string& path) {
  last_program = path;
  return program ? program(path) : -1;
}

VirtualPc::VirtualPc() {
  pc::power_on(wiring);
}
VirtualPc::VirtualPc(const VirtualOutside& start) : wiring(start) {
  pc::power_on(wiring);
}

std::string screen_row(int row) {
  std::string s;
  for (int c = 0; c < pc::kCols; ++c) s += static_cast<char>(pc::video_cell(row - 1, c).ch);
  return s;
}

uint8_t screen_char(int row, int col) {
  return pc::video_cell(row - 1, col - 1).ch;
}
uint8_t screen_attr(int row, int col) {
  return pc::video_cell(row - 1, col - 1).attr;
}

void type_char(char ch) {
  pc::keyboard_push(0, static_cast<uint8_t>(ch));
}
void type_scan(uint8_t scan) {
  pc::keyboard_push(scan, 0);
}
void type_text(const std::string& text) {
  for (char c : text) type_char(c);
}

uint16_t read_key() {
  pc::Regs r;
  r.ax = 0;
  pc::int86(0x16, r);
  return r.ax;
}

}  // namespace testing_pc
