// The look of the table screen, shared by the game's own screen and by the bulletins that show
// the table elsewhere: the frame (screen rows 3 to 20) as the coloured pieces it is drawn from,
// and the entries a row's player puts on it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/score_rows.h"

// The banner's colour: red on white when colour is on, the plain colour otherwise.
constexpr int16_t kBannerColour = -1;
constexpr char kBannerText[] = " F A S T E S T    F R A G M A T O R S ";
constexpr char kBannerAnsi[] = "\x1B[0;31;47m";  // and "\x1B[0m" after the text
// The frame's first screen row and its number of rows.
constexpr int kFrameTop = 3;
constexpr int kFrameRows = 18;

// The frame's pieces in drawing order, from row 3 column 1: each a colour and a text, the last
// of a row ending with "\r\n".
void score_frame(const std::function<void(int16_t colour, const char* text)>& piece);

// A text a row's entry puts on the frame, and its column.
struct ScoreEntry {
  int col;
  std::string text;
};
constexpr int16_t kEntryColour = 15;
// Row k's entries, drawn on screen row 7 + k over the frame: the name at column 9, its control
// characters as blanks; with a result, the minutes ending at column 65 (from column 64 when above
// 9, so that three digits cover the ':') and the seconds in two digits at column 67.
std::vector<ScoreEntry> score_entries(const ScoreRow& row);
