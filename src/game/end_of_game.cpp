#include "game/end_of_game.h"

#include <algorithm>
#include <cmath>

#include "game/board.h"
#include "game/board_screen.h"
#include "game/game_clock.h"
#include "game/game_io.h"
#include "game/move_state.h"
#include "game/new_game.h"
#include "game/run_control.h"
#include "game/score_table.h"
#include "term/output.h"

void boom() {
  check_must_end();
  door_clear_line(21);
  door_clear_line(22);
  door_set_color(12);
  door_goto_xy(21, 1);
  door_puts("                      BOOM!  YOU HAVE MADE A FATAL ERROR!\r\n");
  ask_play_again();
}

void offer_blast() {
  check_must_end();
  door_clear_line(21);
  door_clear_line(22);
  door_set_color(10);
  door_goto_xy(21, 1);
  door_puts("                       YOU HAVE MARKED 8 BOMB LOCATIONS!\r\n");
  door_goto_xy(22, 24);
  door_set_color(15);
  door_puts("ARE YOU READY TO ZIDIVOZO? <Y/n>");
  door_goto_xy(24, 80);
  if (ask_yes_no() == 'N') {
    // The marks stay and the clock runs on; the next placing symbol asks again.
    show_move_prompt();
    return;
  }
  stop_clock();
  int16_t missed = count_missed();
  door_clear_line(21);
  door_clear_line(22);
  door_goto_xy(21, 1);
  if (missed == 0) {
    door_set_color(10);
    door_puts("                  CONGRATULATIONS!  YOU DESTROYED ALL 8 BOMBS\r\n");
  } else if (missed < kBombs) {
    door_set_color(10);
    show_formatted("           FRAGMATION PARTIALLY SUCCESSFUL.  YOU DESTROYED %d BOMB(S)\r\n",
                   kBombs - missed);
  } else {
    door_set_color(12);
    door_puts("                 FRAGMATION UNSUCCESSFUL!  NO BOMBS DESTROYED!\r\n");
  }
  if (missed < kBombs) {
    show_formatted("                       IN %d MINUTE(S) AND %d SECOND(S)!\r\n",
                   game_clock.minutes, game_clock.seconds);
    record_result(missed);
  }
  ask_play_again();
}

void ask_play_again() {
  check_must_end();
  door_goto_xy(23, 24);
  door_set_color(15);
  door_puts("DO YOU WISH TO PLAY AGAIN? <Y/n>");
  door_goto_xy(24, 80);
  if (ask_yes_no() == 'Y') {
    door_clear_line(23);
    board.unmarked_count = kBombs;
    door_set_color(15);
    door_goto_xy(3, 15);
    door_putc(' ');
    door_goto_xy(5, 15);
    door_putc(' ');
    new_game();
  } else {
    move_state.row_key = 'Q';
  }
}

void stop_clock() {
  check_must_end();
  game_clock.end_time = now_seconds();
  game_clock.elapsed_seconds = static_cast<double>(game_clock.end_time - game_clock.start_time);
  // Whole minutes, kept within the 16-bit field (weeks of play would overflow it).
  double minutes = std::clamp(std::trunc(game_clock.elapsed_seconds / 60.0), -32768.0, 32767.0);
  game_clock.minutes = static_cast<int16_t>(minutes);
  game_clock.seconds = static_cast<int16_t>(
      std::clamp(game_clock.elapsed_seconds - game_clock.minutes * 60.0, -32768.0, 32767.0));
}

int16_t count_missed() {
  check_must_end();
  int16_t destroyed = 0;
  for (int r = 0; r < kBoardSize; ++r)
    for (int c = 0; c < kBoardSize; ++c)
      if (board.marks[r][c] == MARK_BOMB && board.squares[r][c] == BOMB) ++destroyed;
  return static_cast<int16_t>(kBombs - destroyed);
}
