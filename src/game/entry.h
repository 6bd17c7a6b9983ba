// The program's entry: command line in, exit code out (through pc::dos_exit or by returning).
#pragma once

int game_main(int argc, char** argv);
