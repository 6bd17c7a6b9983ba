#include "game/game_clock.h"

GameClock game_clock;
