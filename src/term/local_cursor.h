// The local screen's cursor, and the attribute the door's next character is written in: what the
// output, the scrolling region and the status line move and read. Rows 1-25, columns 1-80.
#pragma once
#include <cstdint>

void local_goto(int row, int col);
void local_set_attr(uint8_t attr);
uint8_t local_get_attr();
int local_cursor_row();
int local_cursor_col();
