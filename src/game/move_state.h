// The keys of the move being made and the square they chose, kept between moves and games;
// a row key of 'Q' ends the game loop, whether typed or set when the player will not play again.
#pragma once
#include <cstdint>

struct MoveState {
  uint8_t row_key = 0;  // 'Q' ends the loop
  uint8_t column_key = 0;
  uint8_t symbol_key = 0;
  int16_t sel_row = 0;
  int16_t sel_col = 0;
  int16_t screen_row = 0;
  int16_t screen_col = 0;
};

extern MoveState move_state;
