// zidivozo --scores [FORMAT] [TABLE]: the fastest-players table on standard output, in a format a
// board shows (ans, asc, utf8, pcb, wwiv, pipe, json; utf8 when none is named), from the table
// file (roravoro.scr in the current folder unless TABLE names another). A table that is not there
// is the empty one the game starts from; one that cannot be read, or is cut short, is refused
// with the file and the reason. Run before any PC is built: it reads the file itself.
#pragma once
#include <string>

#include "game/score_table.h"

// The arguments after --scores; the exit code.
int scores_main(int argc, char** argv);

// The table in the format of that name, as printed; false for a name of no format.
bool scores_text(const ScoreTable& table, const std::string& format, std::string& text);
// The format names, as the help lists them: "ans, asc, utf8, pcb, wwiv, pipe, json".
std::string scores_format_names();
