// The end of a game: a bomb exposed, or the eight X marks set off; the clock; playing again.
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

void boom();
void offer_blast();
void ask_play_again();
void stop_clock();
// 8 minus the X marks that lie on bombs.
int16_t count_missed();
