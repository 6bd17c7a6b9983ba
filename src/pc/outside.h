// What the PC is wired to: the clock it runs on and the outside world it waits for.
// The host provides the real one; tests provide a virtual clock with scripted input.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace pc {

struct LocalTime {
  int year = 2000, month = 1, day = 1;  // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int weekday = 6;  // 0 Sunday
  int64_t unix_seconds = 0;
};

// A broken-down time of the C library as the PC's date and time.
LocalTime local_time_of(const std::tm& t, int hundredths, int64_t unix_seconds);

class Outside {
 public:
  virtual ~Outside() = default;
  // Monotonic time in microseconds.
  virtual int64_t monotonic_us() = 0;
  // The date and time of day now.
  virtual LocalTime local_time() = 0;
  // Sleep until the deadline, or until something from outside (a key, a byte on a wire, a signal)
  // may have arrived, whichever comes first. The PC has chosen the deadline (its next tick, the
  // end of a wait, the first tick its programs say may change something, or the time service()
  // asked for): the ticks in between are delivered on waking, so none is lost. A virtual clock
  // jumps straight to the next event.
  virtual void idle_until(int64_t deadline_us) = 0;
  // The monotonic clock read cheaply, as safe points read it: never ahead of monotonic_us() and
  // at most rough_clock_lag_us() behind it. A safe point reads the exact clock only when a tick
  // could be due by this one; with a lag, it reads this one at one safe point in a few (and after
  // outside_news()), as it moves only now and then.
  virtual int64_t rough_monotonic_us() { return monotonic_us(); }
  // A property of the clock: the PC reads it once, at power on.
  virtual int64_t rough_clock_lag_us() { return 0; }
  // Called at safe points with the time as they read it: take in what arrived, without waiting.
  // Returns the time by which it wants to be called again, busy or asleep: a sleep ends by then
  // (a time already past: at once). Before then only outside_news(), the look period or an idle
  // brings the next call. The default, kServiceEveryTime, is called at every safe point and asks
  // for no wake of its own.
  static constexpr int64_t kServiceEveryTime = INT64_MIN;
  virtual int64_t service(int64_t now_us) {
    (void)now_us;
    return kServiceEveryTime;
  }
  // How often a busy PC calls service() besides: what the outside moves waits for a call, and
  // while the PC is busy nothing else looks. A sleep watches for itself, so this ends none.
  // INT64_MAX (the default): never besides. A property, read once at power on.
  virtual int64_t look_period_us() { return INT64_MAX; }
  // Whether anyone sees the PC's screen now. What changes only the screen (the sysop's status
  // line, redrawn every minute) need not wake a PC nobody watches: the change is made when it
  // wakes next, and someone who comes to watch wakes it.
  virtual bool screen_watched() { return true; }
  // The speaker started sounding, or the BIOS rang the bell.
  virtual void beep() {}
  // A byte a program writes to its standard output handles (1 and 2), which the host may have
  // redirected; the PC's console shows it as well. The console's own output (function 02h) is
  // the screen's alone.
  virtual void standard_output(uint8_t byte) { (void)byte; }
  // Run a program (the command processor) and wait for it; returns its exit status or -1.
  virtual int run_program(const std::string& path) {
    (void)path;
    return -1;
  }
};

// Something the outside or a serial line holds for the PC may have changed (bytes came, room to
// send opened, a line moved, a wire wants its transfer now), or the PC did something the outside
// acts on (a key taken, so a backlog may be fed): the next safe point calls service() and polls the
// ports whatever time it is. Cheap: a safe point of a busy PC otherwise looks at none of it.
void outside_news();

}  // namespace pc
