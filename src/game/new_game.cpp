#include "game/new_game.h"

#include <cstring>

#include "game/board.h"
#include "game/board_screen.h"
#include "game/game_clock.h"
#include "game/game_io.h"
#include "game/run_control.h"

void new_game() {
  check_must_end();
  std::memset(board.marks, 0, sizeof board.marks);
  show_unmarked_count();
  draw_covered_squares();
  place_bombs();
  count_neighbours();
  show_start_prompt();
  wait_any_key();
  show_move_prompt();
  game_clock.start_time = now_seconds();
}
