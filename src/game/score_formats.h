// The fastest-players table as a board shows it to its callers, in each kind of board's own
// codes: the table screen's frame, names and times laid out as the game's screen shows them, 79
// columns and 18 rows, each row ended by CR LF.
//
// A name is outside input: a character of it that would start a code of the format (PCBoard's
// '@', the '|' of pipe codes and of WWIV) is shown as a blank, as control characters are on the
// game's screen, so that the rest of the row keeps its columns.
#pragma once
#include <string>

#include "game/score_table.h"

enum class ScoreFormat {
  ans,   // ANSI colour, the game's own sequences
  asc,   // plain text, the box characters as '+', '-' and '|'
  pcb,   // PCBoard's @X colour codes
  wwiv,  // WWIV's heart codes (Ctrl-C and a digit of the caller's palette)
  pipe,  // |NN colour codes: 00-15 the text, 16-23 the background
  json,  // {"rows":[{"bombs":1,"name":"...","minutes":1,"seconds":7},...]}
};

// The table in that format, in code page 437, json's names too: whoever wants UTF-8 turns the
// whole text into it. json's rows are the eight of the screen, "bombs" the row's number, and a
// row without a result has null minutes and seconds.
std::string score_text(const ScoreTable& table, ScoreFormat format);
