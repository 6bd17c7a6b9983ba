/*
 * Counts equal status answers in a row and idles the PC from the eighth on.
 */
#include "pc/status_repeats.h"

#include "pc/cpu.h"
#include "pc/machine.h"
#include "pc/pic.h"

namespace pc {
void status_answered(StatusRepeats& s, uint32_t call, uint16_t answer) {
  if (in_interrupt_routine()) return;
  if (s.count > 0 && s.call == call && s.answer == answer) {
    // The count stays at 8, so a ninth equal answer can idle again at once.
    if (s.count < kStatusRepeatsToIdle) ++s.count;
  } else {
    s = StatusRepeats{call, answer, 1};
  }
  if (s.count == kStatusRepeatsToIdle && interrupts_enabled()) idle();
}

void status_other_call(StatusRepeats& s) {
  if (!in_interrupt_routine()) s.count = 0;
}

}  // namespace pc
