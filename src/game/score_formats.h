// The fastest-players table as a board shows it to its callers, in each kind of board's own
// codes: the table screen's frame, names and times laid out as the game's screen shows them, 79
// columns and 18 rows, each row ended by CR LF.
//
// A name is outside input, and boards read codes in the files they show, ANSI and plain ones too
// (the @ codes of PCBoard and Synchronet, the | codes of pipe boards and WWIV): in every format
// but json a name's '@' and '|' are shown as blanks, as its control characters (ESC, WWIV's
// Ctrl-C) are on the game's screen, so that the rest of the row keeps its columns.
#pragma once
#include <string>

#include "game/score_rows.h"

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
