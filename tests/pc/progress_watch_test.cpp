// A wait bounded by its line's progress gives up once the line has taken nothing for ten
// seconds: then, and not whenever something else happens to wake the PC.
#include "pc/progress_watch.h"

#include <gtest/gtest.h>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/wait.h"
#include "support/virtual_pc.h"

namespace {

TEST(ProgressWatch, AStalledWaitEndsAtItsTenSecondsOnAPcWithNothingElseToDo) {
  testing_pc::VirtualPc pc;
  pc.wiring.wakes_at_every_tick = false;
  // A timer routine with nothing to do for ever: nothing but the wait's own end wakes the PC.
  const pc::Vector quiet_timer = [](pc::Regs&) { pc::outb(0x20, 0x20); };
  pc::set_vector(0x08, quiet_timer);
  pc::set_tick_watch(quiet_timer, [](pc::Waiting) { return pc::kNoChange; });
  pc::outb(0x21, 0xFE);  // the timer's line alone unmasked

  int64_t figure = 0;
  pc::ProgressWatch watch = pc::progress_watch(figure);
  pc.wiring.at(3 * testing_pc::kSecond, [&] { figure = 5; });  // some progress, then none
  const int64_t moved_at = 3 * testing_pc::kSecond;
  while (!pc::progress_stalled(watch, figure)) pc::idle();
  EXPECT_GE(pc::now_us(), moved_at + pc::kStallUs);
  EXPECT_LT(pc::now_us(), moved_at + pc::kStallUs + 100'000);
}

}  // namespace
