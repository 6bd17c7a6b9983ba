// The table of the fastest players, one row for each number of bombs destroyed, kept in
// "roravoro.scr" as eight 43-byte rows (integers little-endian).
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/score_rows.h"
#include "setting/score_files.h"

extern ScoreTable score_table;

// The file image of the table, and the table from an image of n bytes (the rows beyond n keep
// what they hold).
void score_table_to_bytes(const ScoreTable& table, uint8_t* bytes);
void score_table_from_bytes(ScoreTable& table, const uint8_t* bytes, size_t n);

// The table as the score file holds it, into table (its rows beyond a short file's end as they
// were); the DOS result of the open or of a read that failed.
int read_score_table(ScoreTable& table);

// What became of a result offered to the table file.
enum ScoreRecordResult {
  SCORE_TAKEN,        // its row took it, and the file was rewritten
  SCORE_KEPT,         // its row holds a faster time: the file is as it was
  SCORE_NOT_OPENED,   // the file could not be opened (or locked in time): nothing recorded
  SCORE_NOT_READ,     // the file is there but could not be read: kept as it is
  SCORE_NOT_WRITTEN,  // row k took it, but the file could not be rewritten: kept as it was
};

// A result (k bombs destroyed, in minutes:seconds, by name) entered in "roravoro.scr" in one
// step under a lock every door process takes, so that nodes sharing one table through links
// lose none of each other's results: the file read, row k given the result when it is at least
// as fast, the whole file put back in place of the old one, the bulletins (game/bulletins.h)
// made from it just before, while the lock still holds the other doors back. table holds the file's
// table afterwards, with the result in it when taken. The DOS reason of a failure is in
// pc::dos_last_error_text().
ScoreRecordResult record_score(ScoreTable& table, int16_t k, const char* name, int16_t minutes,
                               int16_t seconds);
// Row k of table takes the result when it is empty, or holds no time a game can take, or one no
// faster: 'Y', else 'N' and nothing changes. Names are cut to 25 characters.
char score_row_take(ScoreTable& table, int16_t k, const char* name, int16_t minutes,
                    int16_t seconds);

// The game's end: the result of the game clock for the caller, recorded, or the error reported.
void record_result(int16_t missed);
void load_score_table();
char update_score_table(int16_t k);
void show_score_table();
