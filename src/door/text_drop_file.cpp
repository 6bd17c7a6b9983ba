#include "door/text_drop_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "door/drop_file_node.h"
#include "door/time_limits.h"
#include "pc/dos.h"
#include "state/door_state.h"

namespace {

// The largest file one DOS read, and one buffer of the door, can hold.
constexpr int32_t kMaxDropFile = 0xFFFF;

// A line end in the buffer. Each CR LF pair becomes one cell, so a one-character line takes two
// cells, and a NUL byte in the file stays an ordinary character.
constexpr uint16_t kLineEnd = 0x100;

// The file as lines, read by position: pos is the start of the current line. Every treatment
// stays inside the buffer; once pos reaches the end, nothing more is read and the fields of the
// missing lines keep their values.
struct DropLines {
  const uint16_t* cell = nullptr;
  size_t size = 0;
  size_t pos = 0;
  uint16_t count = 0;  // CR LF pairs found
};

bool at_end(const DropLines& l) {
  return l.pos >= l.size;
}

void advance(DropLines& l, size_t n) {
  l.pos = n >= l.size - l.pos ? l.size : l.pos + n;
}

size_t line_length(const DropLines& l) {
  size_t n = 0;
  while (l.pos + n < l.size && l.cell[l.pos + n] != kLineEnd) ++n;
  return n;
}

void skip_line(DropLines& l) {
  if (at_end(l)) return;
  advance(l, line_length(l) + 1);
}

void skip_lines(DropLines& l, int n) {
  for (int i = 0; i < n; ++i) skip_line(l);
}

// A character of the current line, or 0 where the line (or the buffer) has ended.
uint8_t char_at(const DropLines& l, size_t i) {
  size_t at = l.pos + i;
  if (at >= l.size || l.cell[at] == kLineEnd) return 0;
  return static_cast<uint8_t>(l.cell[at]);
}

// The cell i places into the current line. Values of exactly n characters read their cells by
// position even on a line of another length, its end included; only the buffer's end is a limit.
bool cell_at(const DropLines& l, size_t i, uint16_t& value) {
  if (i >= l.size - l.pos) return false;
  value = l.cell[l.pos + i];
  return true;
}

// text N: the first n characters of the line (all of it when shorter); the rest is skipped.
void take_text(DropLines& l, char* field, size_t n) {
  if (at_end(l)) return;
  size_t len = line_length(l);
  if (len > n) len = n;
  for (size_t i = 0; i < len; ++i) field[i] = static_cast<char>(l.cell[l.pos + i]);
  field[len] = '\0';
  skip_line(l);
}

// number: the line's first five characters by the atoi rule. Five digits can exceed a 16-bit
// field; the value saturates instead of wrapping into a negative allowance.
void take_number(DropLines& l, int16_t& field) {
  if (at_end(l)) return;
  size_t i = 0;
  while (i < 5 && char_at(l, i) == ' ') ++i;
  bool negative = false;
  if (i < 5 && (char_at(l, i) == '-' || char_at(l, i) == '+')) negative = char_at(l, i++) == '-';
  int32_t value = 0;
  for (; i < 5 && char_at(l, i) >= '0' && char_at(l, i) <= '9'; ++i)
    value = value * 10 + (char_at(l, i) - '0');
  if (negative) value = -value;
  if (value > INT16_MAX) value = INT16_MAX;
  if (value < INT16_MIN) value = INT16_MIN;
  field = static_cast<int16_t>(value);
  skip_line(l);
}

// switch: one character, 1 when its code is odd; the next line starts two bytes further on.
void take_switch(DropLines& l, uint16_t& field) {
  uint16_t c;
  if (!cell_at(l, 0, c)) return;
  field = c & 1;
  advance(l, 2);
}

// The node's line, taken whole: door_set_node keeps the part the status line shows.
void take_node(DropLines& l) {
  if (at_end(l)) return;
  char whole[sizeof door_state.node_whole_text];
  take_text(l, whole, sizeof whole - 1);
  door_set_node(whole);
}

void skip_chars(DropLines& l, size_t n) {
  if (!at_end(l)) advance(l, n + 1);
}

// COM line: COMn: (with_colon) or COMn. The digit sets com_number and is returned; -1 when the
// line has no digit in its fourth place, which leaves com_number as it was.
int take_com_line(DropLines& l, bool with_colon) {
  if (at_end(l)) return -1;
  uint16_t c;
  int n = -1;
  if (cell_at(l, 3, c) && c >= '0' && c <= '9') {
    n = c - '0';
    door_state.com_number = static_cast<int16_t>(n);
  }
  advance(l, (with_colon ? 5 : 4) + 1);
  return n;
}

// join N: this line and the next, joined by one blank, cut to n characters. At the last line
// there is nothing to join, and the first line alone is the value; so it is when the next line
// is empty (a board that writes the caller's handle as the first name), with no blank after it.
void take_join(DropLines& l, char* field, size_t n) {
  if (at_end(l)) return;
  char joined[64] = "";
  take_text(l, joined, n);
  size_t len = std::strlen(joined);
  if (!at_end(l) && len < n) {
    joined[len++] = ' ';
    take_text(l, joined + len, n - len);
    if (joined[len] == '\0') joined[len - 1] = '\0';
  } else {
    skip_line(l);
  }
  if (field) std::strcpy(field, joined);
}

void set_local(char* connect_text) {
  std::strcpy(connect_text, "Local");
}

void read_door_sys(DropLines& l) {
  DoorState& d = door_state;
  int n = take_com_line(l, true);
  if (n == 0) {
    set_local(d.connect_text);
    skip_line(l);
  } else {
    take_text(l, d.connect_text, 5);
  }
  skip_chars(l, 1);
  take_node(l);
  take_text(l, d.dte_text, 5);
  take_switch(l, d.display_on);
  take_switch(l, d.printer_on);
  take_switch(l, d.page_bell_on);
  take_switch(l, d.caller_alarm_on);
  take_text(l, d.user_name, 25);
  take_text(l, d.user_city, 24);
  skip_lines(l, 3);
  take_text(l, d.security_text, 5);
  skip_lines(l, 3);
  take_number(l, d.minutes_remaining);
  // GR gives colour, NG and 7E none: the second character's code decides.
  uint16_t second;
  if (cell_at(l, 1, second)) {
    d.color_on = (second & 1) ? 0 : 1;
    advance(l, 3);
  } else {
    advance(l, l.size);
  }
  skip_lines(l, 5);
  take_number(l, d.user_record_no);
  skip_lines(l, 5);
  if (l.count == 31) return;
  skip_lines(l, 4);
  if (l.count == 35) return;
  skip_lines(l, 2);
  take_switch(l, d.error_corrected);
  uint16_t unused = 0;
  take_switch(l, unused);
  take_switch(l, unused);
}

void read_dorinfo_def(DropLines& l) {
  DoorState& d = door_state;
  skip_line(l);
  take_join(l, nullptr, 25);
  if (take_com_line(l, false) == 0) {
    set_local(d.connect_text);
    skip_line(l);
  } else {
    take_text(l, d.connect_text, 5);
  }
  skip_line(l);
  take_join(l, d.user_name, 25);
  take_text(l, d.user_city, 24);
  if (!at_end(l)) {
    int16_t graphics = 0;
    take_number(l, graphics);
    d.color_on = (graphics >> 1) & 1;
  }
  take_text(l, d.security_text, 5);
  take_number(l, d.minutes_remaining);
}

// Whether the current line is exactly this text.
bool line_is(const DropLines& l, const char* text) {
  size_t n = std::strlen(text);
  if (at_end(l) || line_length(l) != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (char_at(l, i) != static_cast<uint8_t>(text[i])) return false;
  return true;
}

// The same, but for the case of its letters.
bool line_is_folded(const DropLines& l, const char* text) {
  size_t n = std::strlen(text);
  if (at_end(l) || line_length(l) != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(char_at(l, i)) != static_cast<uint8_t>(text[i])) return false;
  return true;
}

// Whether the current line is one or more digits and nothing else.
bool line_is_digits(const DropLines& l) {
  size_t n = line_length(l);
  if (at_end(l) || n == 0) return false;
  for (size_t i = 0; i < n; ++i)
    if (char_at(l, i) < '0' || char_at(l, i) > '9') return false;
  return true;
}

// The speed line of CALLINFO.BBS. One digit is a code: 0-5 as the format has always had them,
// 6 for 38400 and 7 for a rate of no code, which the DTE line then gives (true is returned). A line
// of several digits is the rate itself (57600), not the code of its first digit. Any other digit
// names no speed, and connect_text stays as it was.
bool take_callinfo_speed(DropLines& l) {
  static const char* const kSpeeds[7] = {"2400", "300", "1200", "9600", "19200", "Local", "38400"};
  if (line_length(l) > 1 && line_is_digits(l)) {
    take_text(l, door_state.connect_text, 5);
    return false;
  }
  uint16_t digit;
  if (!cell_at(l, 0, digit)) return false;
  advance(l, 2);
  if (digit >= '0' && digit <= '6') std::strcpy(door_state.connect_text, kSpeeds[digit - '0']);
  return digit == '7';
}

// The shorter layout of today's BBS packages: LOCAL or REMOTE on line 28, the COM line on 29.
bool callinfo_is_short_layout(const DropLines& l) {
  if (!line_is(l, "LOCAL") && !line_is(l, "REMOTE")) return false;
  DropLines next = l;
  skip_line(next);
  uint16_t c;
  return char_at(next, 0) == 'C' && char_at(next, 1) == 'O' && char_at(next, 2) == 'M' &&
         cell_at(next, 3, c) && c >= '0' && c <= '9';
}

// Lines 28 to 38 of the 38-line layout.
void read_callinfo_tail(DropLines& l) {
  DoorState& d = door_state;
  skip_line(l);
  if (!at_end(l) && char_at(l, 0) == 'L') set_local(d.connect_text);
  skip_line(l);
  take_com_line(l, false);
  skip_line(l);
  take_text(l, d.dte_text, 5);
  skip_line(l);
  take_switch(l, d.error_corrected);
  skip_lines(l, 2);
  take_node(l);
}

// Lines 28 on of the shorter layout: LOCAL or REMOTE, COMn, the caller's birthday (one writer
// leaves it out, and its DTE rate comes a line earlier), the DTE rate, then three lines before
// the node.
void read_callinfo_short_tail(DropLines& l) {
  DoorState& d = door_state;
  if (line_is(l, "LOCAL")) set_local(d.connect_text);
  skip_line(l);
  take_com_line(l, false);
  if (!line_is_digits(l)) skip_line(l);
  take_text(l, d.dte_text, 5);
  skip_lines(l, 3);
  take_node(l);
}

void read_callinfo_bbs(DropLines& l) {
  DoorState& d = door_state;
  take_text(l, d.user_name, 25);
  const bool rate_on_dte_line = take_callinfo_speed(l);
  take_text(l, d.user_city, 24);
  take_text(l, d.security_text, 5);
  take_number(l, d.minutes_remaining);
  if (!at_end(l)) {
    // COLOR gives 1, MONO 0: bit 1 of the first character's code less 77, modulo 256.
    uint8_t first = static_cast<uint8_t>(char_at(l, 0) - 77);
    d.color_on = (first >> 1) & 1;
    skip_line(l);
  }
  skip_line(l);
  take_number(l, d.user_record_no);
  skip_lines(l, 10);
  skip_line(l);
  skip_lines(l, 7);
  skip_chars(l, 1);
  if (callinfo_is_short_layout(l)) {
    read_callinfo_short_tail(l);
  } else {
    read_callinfo_tail(l);
  }
  if (rate_on_dte_line) std::strcpy(d.connect_text, d.dte_text);
}

void read_generic_sys(DropLines& l) {
  skip_line(l);
  if (take_com_line(l, true) == 0) set_local(door_state.connect_text);
  take_number(l, door_state.minutes_remaining);
}

// A DOOR32.SYS number line, kept as written in text (20 characters), read whole: blanks, an
// optional sign, digits and blanks, and nothing else. It saturates far beyond the 32 bits any
// value of the file may have, and a line that is no number is INT64_MIN.
int64_t take_whole_number(DropLines& l, char (&text)[21]) {
  const size_t n = line_length(l);
  size_t i = 0;
  while (i < n && char_at(l, i) == ' ') ++i;
  const bool negative = i < n && char_at(l, i) == '-';
  if (i < n && (char_at(l, i) == '-' || char_at(l, i) == '+')) ++i;
  const size_t digits_from = i;
  int64_t value = 0;
  for (; i < n && char_at(l, i) >= '0' && char_at(l, i) <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (char_at(l, i) - '0'), int64_t{1} << 40);
  const bool digits = i > digits_from;
  while (i < n && char_at(l, i) == ' ') ++i;
  take_text(l, text, sizeof text - 1);
  if (!digits || i < n) return INT64_MIN;
  return negative ? -value : value;
}

// The emulation line of DOOR32.SYS: its number, or the emulation's name in any case, as some
// boards write it (ASCII 0, ANSI 1, AVATAR 2, RIP 3).
int16_t take_emulation(DropLines& l) {
  static const char* const kNames[] = {"ASCII", "ANSI", "AVATAR", "RIP"};
  for (int16_t i = 0; i < 4; ++i) {
    if (line_is_folded(l, kNames[i])) {
      skip_line(l);
      return i;
    }
  }
  int16_t emulation = 0;
  take_number(l, emulation);
  return emulation;
}

// DOOR32.SYS: how the line was passed, then the caller. Whether the run is local, and which wire
// the caller is on, door_open decides from the first two lines; the speed is the connect text.
void read_door32_sys(DropLines& l) {
  DoorState& d = door_state;
  if (!at_end(l)) d.comm_type = take_whole_number(l, d.comm_type_text);
  if (!at_end(l)) d.comm_handle = take_whole_number(l, d.comm_handle_text);
  take_text(l, d.connect_text, 5);
  skip_line(l);  // the BBS's software and version
  take_number(l, d.user_record_no);
  take_text(l, d.user_name, 25);
  take_text(l, d.user_handle, 25);
  // A caller who gave the board no real name is known by the handle.
  if (d.user_name[0] == '\0') std::strcpy(d.user_name, d.user_handle);
  take_text(l, d.security_text, 5);
  take_number(l, d.minutes_remaining);
  if (!at_end(l)) {
    // 0 is plain ASCII; ANSI, Avatar, RIP and the rest all take ANSI colour.
    d.color_on = take_emulation(l) >= 1 ? 1 : 0;
  }
  take_node(l);
}

// Turns the file's bytes into cells: CR LF pairs become line ends, and so does an LF on its own,
// as BBSes on Unix write their lines; the line ends are counted. A CR that is not followed by LF
// stays a character. A Ctrl-Z or a CR as the file's last byte is dropped.
size_t split_lines(const uint8_t* bytes, size_t size, uint16_t* cell, uint16_t& count) {
  if (size > 0 && bytes[size - 1] == 0x1A) --size;
  if (size > 0 && bytes[size - 1] == '\r') --size;
  size_t n = 0;
  count = 0;
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n') ++i;
    if (bytes[i] == '\n') {
      cell[n++] = kLineEnd;
      ++count;
    } else {
      cell[n++] = bytes[i];
    }
  }
  return n;
}

}  // namespace

int16_t read_text_drop_file(const char* path) {
  uint16_t handle;
  if (pc::dos_open(path, pc::Access::read, pc::Share::deny_none, handle) != pc::kDosOk)
    return DOOR_OPEN_CANNOT_OPEN;

  int32_t length = 0;
  int32_t at = 0;
  if (pc::dos_seek(handle, 0, pc::Seek::end, length) != pc::kDosOk ||
      pc::dos_seek(handle, 0, pc::Seek::start, at) != pc::kDosOk) {
    pc::dos_close(handle);
    return DOOR_OPEN_CANNOT_READ;
  }
  size_t size = static_cast<size_t>(length);
  std::unique_ptr<uint8_t[]> bytes;
  std::unique_ptr<uint16_t[]> cells;
  if (length <= kMaxDropFile) {
    bytes.reset(new (std::nothrow) uint8_t[size + 1]);
    cells.reset(new (std::nothrow) uint16_t[size + 1]);
  }
  if (!bytes || !cells) {
    pc::dos_close(handle);
    return DOOR_OPEN_NO_MEMORY;
  }
  uint16_t got = 0;
  if (pc::dos_read(handle, bytes.get(), static_cast<uint16_t>(size), got) != pc::kDosOk ||
      got != size) {
    // Nothing of the run goes on after a failed start, so the handle is not kept.
    pc::dos_close(handle);
    return DOOR_OPEN_CANNOT_READ;
  }

  DropLines lines;
  lines.cell = cells.get();
  lines.size = split_lines(bytes.get(), size, cells.get(), lines.count);

  door_state.display_on = 1;
  switch (door_state.drop_kind) {
    case DOOR_SYS:
      read_door_sys(lines);
      break;
    case DORINFO_DEF:
      read_dorinfo_def(lines);
      break;
    case CALLINFO_BBS:
      read_callinfo_bbs(lines);
      break;
    case GENERIC_SYS:
      read_generic_sys(lines);
      break;
    case DOOR32_SYS:
      read_door32_sys(lines);
      break;
    default:
      break;
  }

  // For a text drop file the logon is the moment the file was read, whatever the file says.
  char now[9];
  read_clock_text(now);
  std::memcpy(door_state.logon_time, now, 5);
  door_state.logon_time[5] = '\0';

  pc::dos_close(handle);
  return DOOR_OPEN_OK;
}
