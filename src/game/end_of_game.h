// The end of a game: a bomb exposed, or the eight X marks set off; the clock stopped; a new game.
#pragma once
#include <cstdint>

void boom();
void offer_blast();
void ask_play_again();
void stop_clock();
// 8 minus the X marks that lie on bombs.
int16_t count_missed();
