// The records of the table of the fastest players, for what keeps the table and for what shows
// it: one row for each number of bombs destroyed, 43 bytes of the score file each.
#pragma once
#include <cstddef>
#include <cstdint>

struct ScoreRow {
  char name[37] = "NONE";  // zero-terminated; bytes after the zero are carried along
  int16_t minutes = 0;
  int16_t seconds = 0;
  int16_t bombs = 0;  // 0: empty row; otherwise the row's number
};

struct ScoreTable {
  ScoreRow rows[8];
};

constexpr size_t kScoreRowBytes = 43;
constexpr size_t kScoreFileBytes = 8 * kScoreRowBytes;
