// Small input and output helpers shared by the game's screens.
#pragma once
#include <cstdint>

// printf-style "%d" formatting into an 84-byte buffer, sent with door_puts.
void show_formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Waits for Y or N; Enter (and a caller's two-byte key, which arrives as 13) counts as Y.
char ask_yes_no();
// The low 8 bits of a key with ASCII letters in upper case: a local key without a character
// (scan code times 256) becomes 0.
uint8_t upper_key(uint16_t key);
// Waits for any key (the end flag checked after every poll).
void wait_any_key();
// The pauses of the screens, measured on the clock; keys typed meanwhile stay queued. A run that
// must end ends at once (check_must_end), without waiting for the pause to run out.
void pause_seconds(int seconds);
// The file can be opened for reading (it exists and nobody holds it to themselves).
bool file_can_be_read(const char* path);
// Now, in whole seconds of the wall clock.
int64_t now_seconds();
