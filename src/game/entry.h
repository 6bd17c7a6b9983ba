// The program's entry: command line in, exit code out (through pc::dos_exit or by returning).
#pragma once

int game_main(int argc, char** argv);

// The game's version, "3.1"; the copy shown on the title screen; and the name the sysop status
// line ends with.
extern const char kGameVersion[];
extern char version_text[5];
extern char door_name[21];

// Every record of the game back to its start value (a fresh run, in tests).
void game_reset();
