// The bulletins the door keeps for the board to show its callers: SCORES.ANS (ANSI colour) and
// SCORES.ASC (plain text), the fastest-players table as the game's table screen shows it. They
// stand in the table's own folder (the one a linked table lies in), or in the folder
// ZIDIVOZO_BULLETINS names; set empty, none are kept. Each is replaced whole in one step, keeping
// the mode and owner of the one it replaces. One that cannot be written is told to the sysop (the
// run log at once, standard error at the end); the game and the table go on as they were.
#pragma once

#include "game/score_rows.h"

// After a result is recorded: both, from the table as it now stands. table_file: the score
// file's name, whose folder is theirs.
void bulletins_write(const ScoreTable& table, const char* table_file);
// At the start of a run: those that are missing, from the table read_table reads (a DOS result:
// a table not there yet is the empty one).
void bulletins_write_missing(int (*read_table)(ScoreTable& table), const char* table_file);
