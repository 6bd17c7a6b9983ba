// Move input: a row letter, a column digit and a symbol, and the loop that reads them.
#pragma once

void game_loop();
void pick_column();
void pick_symbol();

void expose_square();
void mark_possible();
void mark_bomb();
void erase_mark();
