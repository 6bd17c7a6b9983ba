// How a run of the game ends: the shared end flag checked before every step and after every key
// wait, and the exit hook that closes the door run once.
#pragma once
#include <cstdint>

// 1 once door_open has succeeded / once the exit hook has closed the run.
extern int16_t door_opened;
extern int16_t door_closed;

// Ends the program with exit code 1 (lock removed) when the door layer has set must_end.
void check_must_end();
// Registered as an exit hook after door_open: runs door_close, at most once.
void close_door_at_exit();
// Ends the program with this exit code; the exit hooks run first.
[[noreturn]] void end_program(int code);
