// record_score NAME BOMBS MINUTES SECONDS: enters one result in the fastest-players table of the
// current folder, as a door's game does when a blast has destroyed BOMBS bombs, without playing
// one. Tests start many at once, as nodes sharing a table end their games. Prints "taken" or
// "kept" and exits 0; exits 1 with the reason on standard error when the table failed.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "game/score_table.h"
#include "host/clock/real_clock.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

// The PC on this machine's clock, with nothing wired to it: an idle only sleeps.
class ClockOnly : public pc::Wiring {
 public:
  int64_t monotonic_us() override { return host::real_monotonic_us(); }
  pc::LocalTime local_time() override { return host::real_local_time(); }
  void idle_until(int64_t deadline_us) override {
    const int64_t wait_us = deadline_us - host::real_monotonic_us();
    if (wait_us <= 0) return;
    const timespec ts{static_cast<time_t>(wait_us / 1'000'000),
                      static_cast<long>(wait_us % 1'000'000) * 1000};
    nanosleep(&ts, nullptr);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: record_score NAME BOMBS MINUTES SECONDS\n");
    return 2;
  }
  ClockOnly wiring;
  pc::power_on(wiring);
  ScoreTable table;
  const auto number = [](const char* text) { return static_cast<int16_t>(std::atoi(text)); };
  switch (record_score(table, number(argv[2]), argv[1], number(argv[3]), number(argv[4]))) {
    case SCORE_TAKEN:
      std::puts("taken");
      return 0;
    case SCORE_KEPT:
      std::puts("kept");
      return 0;
    default:
      std::fprintf(stderr, "record_score: roravoro.scr: %s\n", pc::dos_last_error_text());
      return 1;
  }
}
