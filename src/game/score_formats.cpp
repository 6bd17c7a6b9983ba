#include "game/score_formats.h"

#include <cstdint>
#include <cstdio>

#include "game/score_screen.h"
#include "term/output.h"

namespace {

constexpr int kColumns = 80;
constexpr int16_t kNoColour = -2;  // before the first cell: whatever the board left

struct Cell {
  uint8_t ch = ' ';
  int16_t colour = 7;
  bool entry = false;  // a player's name or time, not the frame
};

// The table screen's rows 3 to 20 as the game leaves them: the frame, then the entries over it.
struct TableImage {
  Cell cells[kFrameRows][kColumns];
  int width[kFrameRows] = {};
};

void put(TableImage& image, int row, int col, char ch, int16_t colour, bool entry) {
  if (row < 0 || row >= kFrameRows || col < 0 || col >= kColumns) return;
  image.cells[row][col] = {static_cast<uint8_t>(ch), colour, entry};
  if (col + 1 > image.width[row]) image.width[row] = col + 1;
}

TableImage table_image(const ScoreTable& table) {
  TableImage image;
  int row = 0;
  int col = 0;
  score_frame([&](int16_t colour, const char* text) {
    for (const char* p = text; *p; ++p) {
      if (*p == '\r')
        col = 0;
      else if (*p == '\n')
        ++row;
      else
        put(image, row, col++, *p, colour, false);
    }
  });
  for (int k = 1; k <= 8; ++k) {
    for (const ScoreEntry& entry : score_entries(table.rows[k - 1])) {
      for (size_t i = 0; i < entry.text.size(); ++i)
        put(image, 7 + k - kFrameTop, entry.col - 1 + static_cast<int>(i), entry.text[i],
            kEntryColour, true);
    }
  }
  return image;
}

// The PC attribute of a colour: the background in the high half.
uint8_t attribute(int16_t colour) {
  if (colour == kBannerColour) return 0x74;  // red on white
  if (colour == 16) return 0x70;
  return static_cast<uint8_t>(colour);
}

// WWIV's heart codes pick from the caller's palette of ten; its default one has grey (0), light
// cyan (1), yellow (2) and white on blue (4) for the frame, the entries, the red highlights and
// the banner.
char heart_digit(int16_t colour) {
  switch (colour) {
    case kEntryColour:
      return '1';
    case 12:
      return '2';
    case kBannerColour:
      return '4';
    default:
      return '0';
  }
}

void colour_code(ScoreFormat format, int16_t from, int16_t to, std::string& out) {
  char code[16];
  const uint8_t was = from == kNoColour ? 0xFF : attribute(from);
  const uint8_t now = attribute(to);
  switch (format) {
    case ScoreFormat::ans:
      // The banner ends as the game ends it, with the attributes reset.
      if (from == kBannerColour) out += "\x1B[0m";
      out += to == kBannerColour ? kBannerAnsi : ColorTable[to];
      return;
    case ScoreFormat::pcb:
      std::snprintf(code, sizeof code, "@X%02X", now);
      out += code;
      return;
    case ScoreFormat::pipe:
      if (from == kNoColour || (was & 0x0F) != (now & 0x0F)) {
        std::snprintf(code, sizeof code, "|%02d", now & 0x0F);
        out += code;
      }
      if (from == kNoColour || (was >> 4) != (now >> 4)) {
        std::snprintf(code, sizeof code, "|%02d", 16 + (now >> 4));
        out += code;
      }
      return;
    case ScoreFormat::wwiv:
      out += '\x03';
      out += heart_digit(to);
      return;
    case ScoreFormat::asc:
    case ScoreFormat::json:
      return;
  }
}

// The box characters of code page 437 (B3h-DAh), for a plain text: vertical lines, horizontal
// lines, and every corner, tee and cross.
char plain_box(uint8_t ch) {
  if (ch < 0xB3 || ch > 0xDA) return static_cast<char>(ch);
  if (ch == 0xB3 || ch == 0xBA) return '|';
  if (ch == 0xC4 || ch == 0xCD) return '-';
  return '+';
}

char shown_char(ScoreFormat format, const Cell& cell) {
  const char ch = format == ScoreFormat::asc ? plain_box(cell.ch) : static_cast<char>(cell.ch);
  return cell.entry && (ch == '@' || ch == '|') ? ' ' : ch;
}

std::string screen_text(const ScoreTable& table, ScoreFormat format) {
  const TableImage image = table_image(table);
  std::string out;
  int16_t colour = kNoColour;
  for (int r = 0; r < kFrameRows; ++r) {
    for (int c = 0; c < image.width[r]; ++c) {
      const Cell& cell = image.cells[r][c];
      if (cell.colour != colour) colour_code(format, colour, cell.colour, out);
      colour = cell.colour;
      out += shown_char(format, cell);
    }
    out += "\r\n";
  }
  if (format == ScoreFormat::ans) out += "\x1B[0m";
  return out;
}

void json_string(const std::string& text, std::string& out) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;  // control characters are blanks already
  }
  out += '"';
}

std::string json_text(const ScoreTable& table) {
  std::string out = "{\"rows\":[";
  for (int k = 1; k <= 8; ++k) {
    const std::vector<ScoreEntry> entries = score_entries(table.rows[k - 1]);
    if (k > 1) out += ',';
    out += "{\"bombs\":" + std::to_string(k) + ",\"name\":";
    json_string(entries[0].text, out);
    const bool timed = table.rows[k - 1].bombs != 0;
    out += ",\"minutes\":" + (timed ? std::to_string(table.rows[k - 1].minutes) : "null");
    out += ",\"seconds\":" + (timed ? std::to_string(table.rows[k - 1].seconds) : "null");
    out += '}';
  }
  out += "]}\n";
  return out;
}

}  // namespace

std::string score_text(const ScoreTable& table, ScoreFormat format) {
  return format == ScoreFormat::json ? json_text(table) : screen_text(table, format);
}
