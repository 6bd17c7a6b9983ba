// What the terminal layer asks of the layers above it: the door layer fills in its calls when it
// opens the run, the game its name before that. Each may be null (no time check before the run
// is open, no name on the status line).
#pragma once

struct TermUpcalls {
  void (*check_time)() = nullptr;            // the caller's time limit, checked on every key poll
  void (*read_clock)(char* text) = nullptr;  // the time of day as HH:MM:SS, for the status line
  const char* door_name = nullptr;           // the game's name, at the end of the status line
};

extern TermUpcalls term_upcalls;

// Hands the serial layer the terminal operations it calls back (key poll, alarm, speaker).
void term_attach();

// The terminal layer's own records back to their start values, its upcalls too (a fresh run,
// in tests).
void term_reset();
