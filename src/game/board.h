// The 8 by 8 board: what each square holds, what the player has put on it, and the 8 bombs.
#pragma once
#include <cstdint>

constexpr uint8_t BOMB = 235;  // also the glyph an exposed bomb is drawn with
constexpr int kBoardSize = 8;
constexpr int kBombs = 8;

// Marks of a square.
constexpr uint8_t MARK_NONE = 0;
constexpr uint8_t MARK_POSSIBLE = '?';
constexpr uint8_t MARK_BOMB = 'X';
constexpr uint8_t MARK_EXPOSED = '-';

struct Board {
  // 0, '1' to '8' (bombs around), or BOMB. Each row is 9 bytes; the ninth stays 0.
  uint8_t squares[kBoardSize][kBoardSize + 1] = {};
  uint8_t marks[kBoardSize][kBoardSize + 1] = {};
  int16_t unmarked_count = kBombs;  // X marks still to place: 8 minus the X marks on the board
};

extern Board board;

// Eight bombs at random, seeded from the clock's seconds; every other square 0.
void place_bombs();
// The bomb count of its neighbours into every square without a bomb.
void count_neighbours();
