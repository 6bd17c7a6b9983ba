// What the terminal layer asks of the door layer above it; the door layer fills it in when it
// opens the run. May be null (no time check before the run is open).
#pragma once

struct TermUpcalls {
  void (*check_time)() = nullptr;  // the caller's time limit, checked on every key poll
};

extern TermUpcalls term_upcalls;

// Hands the serial layer the terminal operations it calls back (key poll, alarm, speaker).
void term_attach();

// The terminal layer's own records back to their start values (a fresh run, in tests).
void term_reset();
