#include "pc/ansi_console.h"

#include <algorithm>
#include <iterator>

#include "pc/cpu.h"
#include "pc/regs.h"
#include "pc/video.h"
#include "text/byte_rules.h"

namespace pc {
namespace {

constexpr uint8_t kEsc = 27;
constexpr int kMaxParams = 16;
constexpr int kMaxParamValue = 9999;

enum class State : uint8_t { text, escape, csi };

struct Console {
  uint8_t attribute = 0x07;
  State state = State::text;
  int params[kMaxParams] = {};
  int count = 0;             // parameters begun so far (a sequence without digits has none)
  bool too_many = false;     // parameters past the last one kept are dropped
  bool private_seq = false;  // a byte such as '?' or '=' made the sequence one we do not know
  int saved_row = 0, saved_col = 0;
};

Console con;

// Everything reaches the screen through int 10h, so that a hook on it sees each call.
Regs video_call(uint8_t function) {
  Regs r;
  set_ah(r, function);
  return r;
}

void cursor_at(int& row, int& col) {
  Regs r = video_call(0x03);
  int86(0x10, r);
  row = dh(r);
  col = dl(r);
}

void set_cursor(int row, int col) {
  Regs r = video_call(0x02);
  set_dh(r, static_cast<uint8_t>(row));
  set_dl(r, static_cast<uint8_t>(col));
  int86(0x10, r);
}

void teletype(uint8_t ch) {
  Regs r = video_call(0x0E);
  set_al(r, ch);
  int86(0x10, r);
}

void write_cells(uint8_t ch, int count) {
  Regs r = video_call(0x09);
  set_al(r, ch);
  r.bx = con.attribute;  // BH page 0
  r.cx = static_cast<uint16_t>(count);
  int86(0x10, r);
}

void put_printable(uint8_t ch) {
  write_cells(ch, 1);
  int row, col;
  cursor_at(row, col);
  if (col + 1 < kCols) {
    set_cursor(row, col + 1);
  } else {
    teletype('\r');
    teletype('\n');
  }
}

int cursor_col() {
  int row, col;
  cursor_at(row, col);
  return col;
}

void put_tab() {
  do {
    put_printable(' ');
  } while (cursor_col() % 8 != 0);
}

// Parameter i of the sequence, or the default when it was left out. A 0 means the default for
// counts and positions, as an ANSI console takes it.
int param(int i, int fallback) {
  if (i >= con.count || con.params[i] == 0) return fallback;
  return con.params[i];
}

// ANSI lists the colours red, green, yellow, blue ...; the PC attribute has blue in bit 0 and
// red in bit 2.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void select_graphic_rendition() {
  int n = std::max(con.count, 1);  // "ESC [ m" is "ESC [ 0 m"
  for (int i = 0; i < n; ++i) {
    int p = i < con.count ? con.params[i] : 0;
    uint8_t& a = con.attribute;
    if (p == 0) {
      a = 0x07;
    } else if (p == 1) {
      a |= 0x08;
    } else if (p == 5) {
      a |= 0x80;
    } else if (p == 7) {
      a = static_cast<uint8_t>((a & 0x88) | (a & 0x07) << 4 | (a & 0x70) >> 4);
    } else if (p >= 30 && p <= 37) {
      a = static_cast<uint8_t>((a & 0xF8) | kAnsiToPc[p - 30]);
    } else if (p >= 40 && p <= 47) {
      a = static_cast<uint8_t>((a & 0x8F) | kAnsiToPc[p - 40] << 4);
    }
  }
}

void move_cursor(int drow, int dcol) {
  int row, col;
  cursor_at(row, col);
  set_cursor(std::clamp(row + drow, 0, kRows - 1), std::clamp(col + dcol, 0, kCols - 1));
}

void execute(uint8_t final) {
  if (con.private_seq) return;
  switch (final) {
    case 'm':
      select_graphic_rendition();
      break;
    case 'H':
    case 'f':
      set_cursor(std::min(param(0, 1), kRows) - 1, std::min(param(1, 1), kCols) - 1);
      break;
    case 'J':
      if (con.count == 1 && con.params[0] == 2) {
        Regs r = video_call(0x06);  // AL 0: blank the window
        r.bx = static_cast<uint16_t>(con.attribute << 8);
        r.cx = 0;
        r.dx = hilo(kRows - 1, kCols - 1);
        int86(0x10, r);
        set_cursor(0, 0);
      }
      break;
    case 'K':
      if (param(0, 0) == 0) {
        int row, col;
        cursor_at(row, col);
        write_cells(' ', kCols - col);
      }
      break;
    case 'A':
      move_cursor(-param(0, 1), 0);
      break;
    case 'B':
      move_cursor(param(0, 1), 0);
      break;
    case 'C':
      move_cursor(0, param(0, 1));
      break;
    case 'D':
      move_cursor(0, -param(0, 1));
      break;
    case 's':
      cursor_at(con.saved_row, con.saved_col);
      break;
    case 'u':
      set_cursor(con.saved_row, con.saved_col);
      break;
    default:
      break;  // not one an ANSI console knows: swallowed
  }
}

// Each state's rules; the first whose range holds the byte applies.
enum class Act : uint8_t { none, control, tab, print, begin, digit, separator, final, unknown };
using Rule = text::ByteRule<Act, State>;
using S = State;

constexpr Rule kText[] = {
    {kEsc, kEsc, Act::none, S::escape}, {7, 8, Act::control, S::text},
    {9, 9, Act::tab, S::text},          {10, 10, Act::control, S::text},
    {13, 13, Act::control, S::text},    {0x00, 0xFF, Act::print, S::text},
};
// ESC and one other character: swallowed.
constexpr Rule kEscape[] = {
    {'[', '[', Act::begin, S::csi},
    {kEsc, kEsc, Act::none, S::escape},
    {0x00, 0xFF, Act::none, S::text},
};
// Control characters act in the middle of a sequence without ending it, as on a terminal; a byte
// such as '?' or '=' makes it one we do not know; anything above 7Eh ends it and is shown.
constexpr Rule kCsi[] = {
    {'0', '9', Act::digit, S::csi},     {';', ';', Act::separator, S::csi},
    {0x40, 0x7E, Act::final, S::text},  {0x20, 0x3F, Act::unknown, S::csi},
    {kEsc, kEsc, Act::none, S::escape}, {7, 8, Act::control, S::csi},
    {10, 10, Act::control, S::csi},     {13, 13, Act::control, S::csi},
    {0x00, 0x1F, Act::none, S::csi},    {0x00, 0xFF, Act::print, S::text},
};

// In the order of State.
constexpr text::StateRules<Rule> kTable[] = {text::rules_of(kText), text::rules_of(kEscape),
                                             text::rules_of(kCsi)};

void begin_sequence() {
  con.count = 0;
  con.too_many = false;
  con.private_seq = false;
  std::fill(std::begin(con.params), std::end(con.params), 0);
}

void add_digit(uint8_t ch) {
  if (con.too_many) return;
  if (con.count == 0) con.count = 1;
  int& p = con.params[con.count - 1];
  p = std::min(p * 10 + (ch - '0'), kMaxParamValue);
}

// A parameter left out before the ';' counts as given, with the value 0.
void next_parameter() {
  if (con.count == 0) con.count = 1;
  if (con.count < kMaxParams) {
    ++con.count;
  } else {
    con.too_many = true;
  }
}

}  // namespace

void ansi_console_put(uint8_t ch) {
  const Rule& rule = text::rule_for(kTable, static_cast<int>(con.state), ch);
  con.state = rule.next;
  switch (rule.act) {
    case Act::none:
      break;
    case Act::control:
      teletype(ch);
      break;
    case Act::tab:
      put_tab();
      break;
    case Act::print:
      put_printable(ch);
      break;
    case Act::begin:
      begin_sequence();
      break;
    case Act::digit:
      add_digit(ch);
      break;
    case Act::separator:
      next_parameter();
      break;
    case Act::final:
      execute(ch);
      break;
    case Act::unknown:
      con.private_seq = true;
      break;
  }
}

uint8_t ansi_console_attribute() {
  return con.attribute;
}

void ansi_console_reset() {
  con = Console{};
}

}  // namespace pc
