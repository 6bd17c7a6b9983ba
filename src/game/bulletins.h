// The bulletins the door keeps for the board to show its callers: SCORES.ANS (ANSI colour) and
// SCORES.ASC (plain text), the fastest-players table as the game's table screen shows it. They
// stand in the table's own folder (the one a linked table lies in), or in the folder
// ZIDIVOZO_BULLETINS names; set empty, none are kept. Each is replaced whole in one step, keeping
// the mode and owner of the one it replaces. One that cannot be written is told to the sysop (the
// run log at once, standard error at the end); the game and the table go on as they were.
#pragma once

#include "game/score_table.h"

// After a result is recorded: both, from the table as it now stands.
void bulletins_write(const ScoreTable& table);
// At the start of a run: those that are missing, from the table the score file holds.
void bulletins_write_missing();
