#include "term/status.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "pc/cpu.h"
#include "pc/regs.h"
#include "serial/com_io.h"
#include "serial/com_port.h"
#include "serial/tick.h"
#include "state/door_state.h"
#include "term/local_cursor.h"
#include "term/output.h"
#include "term/scroll_region.h"
#include "term/upcalls.h"

StatusState status_state;

namespace {

constexpr uint8_t kBarAttr = 112;   // black on light grey
constexpr uint8_t kNodeAttr = 11;   // light cyan on black
constexpr uint8_t kMarkAttr = 240;  // black on white, blinking: the flag, FLOW, TQUEUE FULL
constexpr int kTimeColumn = 69;     // where the clock starts on row 24
constexpr int kHelpColumn = 46;     // "ALT-H=Help" on row 25
constexpr int kNameEndColumn = 79;  // the door's name ends here; column 80 of row 25 stays

bool display_on() {
  return door_state.display_on == 1;
}

bool is_kind(std::initializer_list<DropKind> kinds) {
  for (DropKind k : kinds)
    if (door_state.drop_kind == k) return true;
  return false;
}

// A text of a fixed width: cut, or padded with blanks, so that what follows keeps its column.
std::string fixed(const char* text, size_t width) {
  std::string s(text, strnlen(text, width));
  s.resize(width, ' ');
  return s;
}

void copy_row_text(char (&row)[81], const std::string& text) {
  size_t n = text.size() < 80 ? text.size() : 80;
  std::memcpy(row, text.data(), n);
  row[n] = '\0';
}

void puts_at(int row, int col, const char* text) {
  local_goto(row, col);
  local_puts(text);
}

// The node number at the left of row 24, in the attribute of its drop file, then one blank.
void draw_node() {
  local_goto(24, 1);
  bool no_node = door_state.drop_kind == GENERIC_SYS ||
                 (door_state.drop_kind == PCBOARD_SYS && door_state.pcboard_old_layout);
  local_set_attr(no_node ? kBarAttr : kNodeAttr);
  local_puts(door_state.node_text);
  if (door_state.node_text[0] != '\0') local_putc(' ');
  local_set_attr(kBarAttr);
}

// The sysop's next-caller flag at row 24, column 74, for a PCBOARD.SYS run: with toggle, the key
// last offered decides it against what the screen shows and it is stored; else the stored one.
void draw_sysop_flag(bool toggle) {
  std::vector<uint8_t>& image = door_state.pcboard_image;
  if (door_state.drop_kind != PCBOARD_SYS || !display_on() || image.size() <= 8) return;
  local_goto(24, 74);
  uint8_t ch = image[8];
  if (toggle) {
    pc::Regs r;
    r.ax = 0x0800;
    pc::int86(0x10, r);
    uint8_t shown = pc::al(r);
    uint8_t wanted = status_state.last_sysop_key == FLAG_KEY_ALT_N   ? 'N'
                     : status_state.last_sysop_key == FLAG_KEY_ALT_X ? 'X'
                                                                     : ' ';
    ch = wanted == shown ? ' ' : wanted;
    image[8] = ch;
  }
  if (ch == ' ') {
    local_putc(ch);
    return;
  }
  uint8_t attr = local_get_attr();
  local_set_attr(kMarkAttr);
  local_putc(ch);
  local_set_attr(attr);
}

std::string row24_text() {
  const DoorState& d = door_state;
  std::string t;
  if (d.drop_kind != GENERIC_SYS) {
    t += "(";
    t += d.connect_text;
    t += (d.error_corrected & 1) && !(d.local_mode & 1) ? "E) " : ") ";
  }
  t += d.user_record_no == 1 ? "SYSOP" : d.user_name;
  if (d.user_city[0] != '\0') {
    t += " - ";
    t += d.user_city;
  }
  // The row starts after the node text and its blank, or at column 1 without a node text.
  size_t node = std::strlen(d.node_text);
  size_t start = node ? node + 2 : 1;
  size_t time_at = kTimeColumn - start;
  if (t.size() < time_at) t.resize(time_at, ' ');
  t += fixed(d.clock_text, 5);
  t += ' ';
  t += fixed(d.logon_time, 5);  // so that column 80 is written and row 25 starts after it
  t += ' ';
  return t;
}

std::string row25_text() {
  const DoorState& d = door_state;
  std::string t = d.date_text;
  // DOOR32.SYS follows DOOR.SYS, whose successor it is.
  if (is_kind({DOOR_SYS, DOOR32_SYS, CALLINFO_BBS, DORINFO_DEF})) {
    t += "  Sec=";
    t += d.security_text;
  }
  t += "          ";
  if (is_kind({PCBOARD_SYS, GENERIC_SYS})) {
    if (d.caller_alarm_on & 1) t += "(A)";
    if (d.page_bell_on & 1) t += "(B)";
    if (d.printer_on & 1) t += "(P)";
  }
  if (t.size() < kHelpColumn - 1) t.resize(kHelpColumn - 1, ' ');
  t += "ALT-H=Help";
  std::string name = term_upcalls.door_name ? term_upcalls.door_name : "";
  if (t.size() + name.size() < kNameEndColumn) t.resize(kNameEndColumn - name.size(), ' ');
  t += name;
  if (t.size() > kNameEndColumn) t.resize(kNameEndColumn);
  return t;
}

// Who is on line, the connection, the time, the logon time and the toggles. Row 24 is written to
// its column 80, which takes the cursor on to row 25.
void draw_caller_page() {
  copy_row_text(status_state.row24_text, row24_text());
  copy_row_text(status_state.row25_text, row25_text());
  local_puts(status_state.row24_text);
  local_puts(status_state.row25_text);
  uint16_t key = status_state.last_sysop_key;
  draw_sysop_flag(key == FLAG_KEY_ALT_N || key == FLAG_KEY_ALT_X);
}

void draw_help_page() {
  local_puts(" Alt ->  N=Next X=DOS H=Com port status");
  puts_at(25, 3, " F3=Print F4=Page F5=Shell F7=CallAlarm F8=Exit Door F9=Screen F10=Chat");
}

void draw_port_page() {
  com_line_status();  // the line-state fields of ComPort as they are now
  const DoorState& d = door_state;
  const ComPort& p = com_port;
  local_puts(" DTE Baud: ");
  local_puts(d.dte_text);
  puts_at(24, 20, " ErrCorr: ");
  local_puts(d.error_corrected & 1 ? "Yes" : "No");
  puts_at(25, 3, " Carrier : ");
  local_puts(d.connect_text);
  puts_at(25, 20, " Uart   : ");
  local_puts(d.connect_text[0] == 'L' ? "N/A"
             : p.tx_burst == 15       ? "16550A FIFO enabled"
                                      : "8250/16450");
  char lines[15];
  std::memcpy(lines, " CTS:   DCD:  ", sizeof lines);
  lines[6] = p.tx_blocked ? '0' : '1';
  lines[13] = static_cast<char>('0' + (p.dcd & 1));
  puts_at(24, 50, lines);
  std::memcpy(lines, " DSR:   DTR:  ", sizeof lines);
  lines[6] = static_cast<char>('0' + (p.dsr & 1));
  lines[13] = static_cast<char>('0' + (p.dtr_on & 1));
  puts_at(25, 50, lines);
  local_set_attr(kMarkAttr);
  if (p.xoff_held) puts_at(25, 67, "FLOW");
  if (p.tx_full_count) puts_at(24, 67, "TQUEUE FULL");
  local_set_attr(kBarAttr);
}

// Both rows an empty light grey bar. The last cell is written without moving the cursor, so that
// nothing scrolls.
void draw_blank_page() {
  local_set_attr(kBarAttr);
  puts_at(24, 1, std::string(80, ' ').c_str());
  puts_at(25, 1, std::string(79, ' ').c_str());
  pc::Regs r;
  r.ax = pc::hilo(0x09, ' ');
  r.bx = kBarAttr;
  r.cx = 1;
  pc::int86(0x10, r);
}

}  // namespace

void status_draw() {
  int row = local_cursor_row(), col = local_cursor_col();
  uint8_t attr = local_get_attr();
  status_drawing = 1;
  local_region_full();
  if (status_state.page != STATUS_BLANK) draw_node();
  switch (status_state.page) {
    case STATUS_HELP:
      draw_help_page();
      break;
    case STATUS_PORT:
      draw_port_page();
      break;
    case STATUS_FLAG_ONLY:
      status_state.page = STATUS_CALLER;
      draw_sysop_flag(true);
      break;
    case STATUS_BLANK:
      draw_blank_page();
      break;
    default:
      status_state.page = STATUS_CALLER;
      if (term_upcalls.read_clock) term_upcalls.read_clock(door_state.clock_text);
      draw_caller_page();
      break;
  }
  local_region_restore();
  local_goto(row, col);
  local_set_attr(attr);
}

void status_refresh() {
  if (display_on() && !status_drawing) {
    status_state.page = STATUS_CALLER;
    status_draw();
    status_drawing = 0;
  }
  status_refresh_due = 0;
}

void status_blank() {
  if (!display_on() || status_drawing) return;
  uint16_t page = status_state.page;
  status_state.page = STATUS_BLANK;
  status_draw();
  status_state.page = page;
  status_state.row24_text[0] = '\0';
  status_state.row25_text[0] = '\0';
  status_refresh_due = 0;
  status_drawing = 0;
}

void status_next_page() {
  if (!display_on() || status_drawing) return;
  status_blank();
  ++status_state.page;
  status_draw();
  status_drawing = 0;
}

void status_sysop_flag(uint16_t key) {
  status_state.last_sysop_key = key;
  // With the display off nothing of the status line is drawn, the node text included.
  if (!display_on() || status_drawing) return;
  status_state.page = STATUS_FLAG_ONLY;
  status_draw();
  status_drawing = 0;
}
