// A game set up: the marks cleared, fresh covered squares, the bombs placed and counted, then the
// start prompt, and the clock started by the player's key. The first game and every game played
// again start here; the frame stays as it is.
#pragma once

void new_game();
