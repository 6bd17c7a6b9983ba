// Move input: a row letter, a column digit and a symbol, and the loop that reads them.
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

void new_game();
void game_loop();
void pick_column();
void pick_symbol();

void expose_square();
void mark_possible();
void mark_bomb();
void erase_mark();

void show_move_prompt();
void show_start_prompt();
