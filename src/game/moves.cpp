#include "game/moves.h"

#include "game/board.h"
#include "game/board_screen.h"
#include "game/end_of_game.h"
#include "game/game_io.h"
#include "game/move_state.h"
#include "game/run_control.h"
#include "game/score_table.h"
#include "game/screens.h"
#include "term/keys.h"
#include "term/output.h"

namespace {

// One poll of the keys, the end flag checked after it.
uint8_t poll_key() {
  uint16_t key = door_get_key();
  check_must_end();
  return upper_key(key);
}

void echo_key(int row, uint8_t key) {
  door_goto_xy(row, 15);
  door_set_color(11);
  door_putc(key);
}

void wipe_echoes() {
  door_set_color(15);
  door_goto_xy(3, 15);
  door_putc(' ');
  door_goto_xy(5, 15);
  door_putc(' ');
}

uint8_t& selected_mark() {
  return board.marks[move_state.sel_row][move_state.sel_col];
}

}  // namespace

void game_loop() {
  check_must_end();
  do {
    uint8_t key = poll_key();
    move_state.row_key = key;
    if (key == 'R') {
      redraw_board();
    } else if (key == 'I') {
      show_instructions();
      redraw_board();
    } else if (key >= 'A' && key <= 'H') {
      move_state.sel_row = static_cast<int16_t>(key - 'A');
      move_state.screen_row = static_cast<int16_t>(3 + 2 * move_state.sel_row);
    }
    if (move_state.row_key >= 'A' && move_state.row_key <= 'H') {
      echo_key(3, move_state.row_key);
      pick_column();
    }
    if (move_state.column_key == 'Q' || move_state.symbol_key == 'Q') move_state.row_key = 'Q';
  } while (move_state.row_key != 'Q');
  show_score_table();
}

void pick_column() {
  check_must_end();
  door_goto_xy(24, 80);
  do {
    uint8_t key = poll_key();
    move_state.column_key = key;
    if (key >= '1' && key <= '8') {
      move_state.sel_col = static_cast<int16_t>(key - '1');
      move_state.screen_col = static_cast<int16_t>(26 + 4 * move_state.sel_col);
      echo_key(5, key);
      pick_symbol();
    }
  } while (move_state.column_key != 'Q' &&
           !(move_state.column_key >= '1' && move_state.column_key <= '8'));
}

void pick_symbol() {
  check_must_end();
  door_goto_xy(24, 80);
  uint8_t key;
  do {
    key = poll_key();
    move_state.symbol_key = key;
    bool placing = key == '?' || key == 'X' || key == 'E';
    if (placing && board.unmarked_count == 0) {
      // Eight X marks stand: any placing symbol asks about the blast instead.
      offer_blast();
    } else if (key == '?') {
      mark_possible();
    } else if (key == 'X') {
      mark_bomb();
    } else if (key == 'E') {
      expose_square();
    } else if (key == '*') {
      erase_mark();
    }
    if (placing || key == '*') wipe_echoes();
  } while (key != 'Q' && key != '?' && key != 'X' && key != 'E' && key != '*');
  door_goto_xy(24, 80);
}

void expose_square() {
  check_must_end();
  uint8_t& mark = selected_mark();
  if (mark == MARK_BOMB) return;
  draw_exposed_square(move_state.sel_row, move_state.sel_col);
  mark = MARK_EXPOSED;
  if (board.squares[move_state.sel_row][move_state.sel_col] == BOMB) boom();
}

void mark_possible() {
  check_must_end();
  uint8_t& mark = selected_mark();
  if (mark == MARK_EXPOSED || mark == MARK_BOMB) return;
  mark = MARK_POSSIBLE;
  draw_possible_mark(move_state.sel_row, move_state.sel_col);
}

void mark_bomb() {
  check_must_end();
  uint8_t& mark = selected_mark();
  if (mark == MARK_EXPOSED || mark == MARK_BOMB || board.unmarked_count == 0) return;
  mark = MARK_BOMB;
  draw_bomb_mark(move_state.sel_row, move_state.sel_col);
  --board.unmarked_count;
  show_unmarked_count();
  if (board.unmarked_count == 0) offer_blast();
}

void erase_mark() {
  check_must_end();
  uint8_t& mark = selected_mark();
  if (mark != MARK_POSSIBLE && mark != MARK_BOMB) return;
  draw_covered_square(move_state.sel_row, move_state.sel_col);
  if (mark == MARK_BOMB) {
    ++board.unmarked_count;
    show_unmarked_count();
  }
  mark = MARK_NONE;
}
