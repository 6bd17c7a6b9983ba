// The game's clock: started by the start key of a new game, stopped when a blast is confirmed,
// and read by the score table for the result it enters.
#pragma once
#include <cstdint>

struct GameClock {
  int64_t start_time = 0;  // whole seconds
  int64_t end_time = 0;
  double elapsed_seconds = 0;
  int16_t minutes = 0;
  int16_t seconds = 0;
};

extern GameClock game_clock;
