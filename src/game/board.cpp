#include "game/board.h"

#include "game/game_io.h"
#include "game/random.h"
#include "game/run_control.h"

Board board;

void place_bombs() {
  check_must_end();
  constexpr int kSquares = kBoardSize * kBoardSize;
  uint8_t scratch[kSquares] = {};
  random_seed(static_cast<uint16_t>(now_seconds() & 0xFFFF));
  for (int i = 0; i < kBombs; ++i) {
    int s = random_below(kSquares);
    // A draw on a bomb moves on to the next free square, from H8 round to A1.
    while (scratch[s] == BOMB) s = (s + 1) % kSquares;
    scratch[s] = BOMB;
  }
  for (int r = 0; r < kBoardSize; ++r)
    for (int c = 0; c < kBoardSize; ++c) board.squares[r][c] = scratch[kBoardSize * r + c];
}

void count_neighbours() {
  check_must_end();
  for (int r = 0; r < kBoardSize; ++r) {
    for (int c = 0; c < kBoardSize; ++c) {
      if (board.squares[r][c] == BOMB) continue;
      int count = 0;
      for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
          int nr = r + dr, nc = c + dc;
          if ((dr || dc) && nr >= 0 && nr < kBoardSize && nc >= 0 && nc < kBoardSize &&
              board.squares[nr][nc] == BOMB)
            ++count;
        }
      }
      board.squares[r][c] = count > 0 ? static_cast<uint8_t>('0' + count) : 0;
    }
  }
}
