// The table of the fastest players, one row for each number of bombs destroyed, kept in
// "roravoro.scr" as eight 43-byte rows (integers little-endian).
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/score_rows.h"

extern ScoreTable score_table;

// The file image of the table, and the table from an image of n bytes (the rows beyond n keep
// what they hold).
void score_table_to_bytes(const ScoreTable& table, uint8_t* bytes);
void score_table_from_bytes(ScoreTable& table, const uint8_t* bytes, size_t n);

// The score file's name.
extern const char kScoreFile[];
// The table as the score file holds it, into table (its rows beyond a short file's end as they
// were); the DOS result of the open or of a read that failed.
int read_score_table(ScoreTable& table);

void record_result(int16_t missed);
void load_score_table();
char update_score_table(int16_t k);
void show_score_table();
