// The board screen: the frame, the squares in colour or plain, the counter and the redraw.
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
