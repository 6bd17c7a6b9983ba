// A PC on a virtual clock for tests: time moves only when the PC idles or delays, and then jumps
// straight to the next timer tick or scripted event, so minutes of door time pass in milliseconds.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "pc/outside.h"

namespace testing_pc {

constexpr int64_t kSecond = 1'000'000;

class VirtualOutside : public pc::Outside {
 public:
  // The wall clock starts at this date and time (2026-12-22 10:00:00 unless given).
  explicit VirtualOutside(int year = 2026, int month = 12, int day = 22, int hour = 10,
                          int minute = 0, int second = 0);

  int64_t monotonic_us() override { return now_; }
  pc::LocalTime local_time() override;
  void idle_until(int64_t deadline_us) override;
  bool screen_watched() override { return screen_is_watched; }
  void beep() override { ++beeps; }
  void standard_output(uint8_t byte) override { standard_output_bytes += static_cast<char>(byte); }
  int run_program(const std::string& path) override;

  // Run fn when the clock reaches t (µs since power on), or at the first idle after it.
  void at(int64_t t_us, std::function<void()> fn);
  void after(int64_t dt_us, std::function<void()> fn) { at(now_ + dt_us, std::move(fn)); }
  // Move the clock on without the PC idling (as if the PC were busy computing).
  void advance(int64_t dt_us) { now_ += dt_us; }
  int64_t now() const { return now_; }

  int beeps = 0;
  bool screen_is_watched = true;  // someone sees the PC's screen (the sysop, a console)
  // The timer's tick wakes the PC, as it wakes a halted processor: each tick is delivered as it
  // falls. Off, the PC sleeps as long as it chooses (as the host's does), and the ticks it slept
  // through are delivered on waking.
  bool wakes_at_every_tick = true;
  int sleeps = 0;                     // the PC's idles and delays that moved the clock on
  std::string standard_output_bytes;  // what DOS wrote to its standard output
  std::function<int(const std::string&)> program;  // stands in for the command processor
  std::string last_program;

 private:
  void run_due_events();
  int64_t now_ = 0;
  int64_t start_unix_ = 0;
  std::multimap<int64_t, std::function<void()>> events_;
};

// Powers a fresh PC on a fresh virtual clock.
struct VirtualPc {
  VirtualOutside wiring;
  VirtualPc();
  explicit VirtualPc(const VirtualOutside& start);
};

// Row (1-25) of the local screen as 80 characters, columns 1-80.
std::string screen_row(int row);
// The character and attribute at row, column (1-based).
uint8_t screen_char(int row, int col);
uint8_t screen_attr(int row, int col);
// A key typed on the local keyboard: a character, or a scan code for keys without one.
void type_char(char ch);
void type_scan(uint8_t scan);
void type_text(const std::string& text);
// The next key as a program reads it (BIOS function 00h): scan code high, character low.
uint16_t read_key();

}  // namespace testing_pc
