// The board screen: the frame, the squares in colour or plain, the counter, the redraw and the
// prompts on rows 21 to 23.
#pragma once

// Screen row of board row r, left column and centre column of board column c.
inline int square_row(int r) {
  return 3 + 2 * r;
}
inline int square_left(int c) {
  return 25 + 4 * c;
}
inline int square_centre(int c) {
  return 26 + 4 * c;
}

void draw_board_frame();
void draw_covered_squares();
void show_unmarked_count();
void redraw_board();

// One square drawn after its mark changed.
void draw_exposed_square(int r, int c);
void draw_possible_mark(int r, int c);
void draw_bomb_mark(int r, int c);
void draw_covered_square(int r, int c);

// The prompts under the board: for the next move, and for the key that starts the clock.
void show_move_prompt();
void show_start_prompt();
