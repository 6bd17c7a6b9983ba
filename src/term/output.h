// Output to the local screen and the caller. Every operation that writes on both sides writes the
// local copy first (when the local display is on), then the caller's. Rows 1-25, columns 1-80.
#pragma once
#include <cstdint>

// PC colour number (0-16) to the ANSI sequence the caller is sent.
extern const char* const ColorTable[17];

void door_puts(const char* text);
void door_puts_ansi(const char* text);
void door_putc(uint8_t ch);
void door_newline();
void door_set_color(int16_t color);
void door_set_ansi(uint16_t flag);
void door_goto_xy(int row, int col);
void door_clear_screen();
void door_clear_eol();
void door_clear_line(int row);
void door_backspace(int count);

// The local screen only (its cursor and attribute: local_cursor.h).
void local_putc(uint8_t ch);
void local_puts(const char* text);
void local_console_puts(const char* text);
void local_clear_screen();
