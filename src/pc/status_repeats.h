// A program that polls a status in a loop is put to sleep: the same status call answered the same
// way several times in a row, with no other call in between, idles the PC (until the next tick or
// until a wire or the keyboard has something). Only while the interrupt flag is set, since
// nothing could wake a CPU with interrupts off, and never inside an interrupt routine (a timer
// routine watching the carrier), whose calls are not counted either.
#pragma once
#include <cstdint>

namespace pc {

constexpr int kStatusRepeatsToIdle = 8;

struct StatusRepeats {
  uint32_t call = 0;  // which status call was made last (its function and port, say)
  uint16_t answer = 0;
  int count = 0;
};

void status_answered(StatusRepeats& s, uint32_t call, uint16_t answer);
// Any other call of the device: the next status call starts a new count.
void status_other_call(StatusRepeats& s);

}  // namespace pc
