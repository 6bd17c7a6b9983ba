#include "term/output.h"

#include <cstdio>

#include "pc/cpu.h"
#include "pc/regs.h"
#include "serial/com_io.h"
#include "serial/com_port.h"
#include "serial/tick.h"
#include "state/door_state.h"
#include "term/local_cursor.h"
#include "term/scroll_region.h"

const char* const ColorTable[17] = {
    "\x1b[0m",    "\x1b[34;40m", "\x1b[0;32m", "\x1b[0;36m", "\x1b[0;31m",    "\x1b[0;35m",
    "\x1b[0;33m", "\x1b[0;37m",  "\x1b[1;30m", "\x1b[1;34m", "\x1b[1;32m",    "\x1b[1;36m",
    "\x1b[1;31m", "\x1b[1;35m",  "\x1b[1;33m", "\x1b[1;37m", "\x1b[0;30;47m",
};

namespace {

void bios_video(pc::Regs& regs) {
  pc::int86(0x10, regs);
}

void teletype(uint8_t ch) {
  pc::Regs r;
  r.ax = pc::hilo(0x0E, ch);
  bios_video(r);
}

// A printable character at the cursor in the current attribute, then the cursor moved on.
void put_printable(uint8_t ch) {
  pc::Regs w;
  w.ax = pc::hilo(0x09, ch);
  w.bx = local_get_attr();
  w.cx = 1;
  bios_video(w);
  pc::Regs c;
  c.ax = 0x0300;
  bios_video(c);
  int row = pc::dh(c), col = pc::dl(c) + 1;
  if (col < 80) {
    pc::Regs m;
    m.ax = 0x0200;
    m.dx = pc::hilo(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
    bios_video(m);
  } else if (!status_drawing) {
    teletype('\r');
    teletype('\n');
  } else {
    local_goto(25, 1);  // the first status row runs on into the second
  }
}

bool display_on() {
  return door_state.display_on == 1;
}

void send_string_to_caller(const char* text) {
  if (!com_port.carrier_lost) com_send_string(text);
}

}  // namespace

void local_putc(uint8_t ch) {
  if (ch <= 31)
    teletype(ch);
  else
    put_printable(ch);
}

void local_puts(const char* text) {
  for (const char* p = text; *p; ++p) {
    signed char c = static_cast<signed char>(*p);
    if (c >= 32)  // 32-127; 128-255 are negative here
      put_printable(static_cast<uint8_t>(c));
    else
      teletype(static_cast<uint8_t>(c));
  }
}

void local_console_puts(const char* text) {
  for (const char* p = text; *p; ++p) {
    pc::Regs r;
    r.ax = 0x0200;
    r.dx = static_cast<uint8_t>(*p);
    pc::int86(0x21, r);
  }
}

void local_clear_screen() {
  local_region_full();
  local_goto(1, 1);
  pc::Regs r;
  r.ax = 0x0600;
  r.bx = 0x0700;
  r.cx = 0;
  r.dx = pc::hilo(24, 79);
  bios_video(r);
  status_refresh_due = 1;
}

void door_puts(const char* text) {
  if (display_on()) {
    for (const char* p = text; *p; ++p) local_putc(static_cast<uint8_t>(*p));
  }
  send_string_to_caller(text);
}

void door_puts_ansi(const char* text) {
  if (display_on()) local_console_puts(text);
  send_string_to_caller(text);
}

void door_putc(uint8_t ch) {
  if (display_on()) local_putc(ch);
  com_send_byte(ch);
}

void door_newline() {
  door_puts("\r\n");
}

void door_set_color(int16_t color) {
  if (!(door_state.color_on & 1) || color < 0 || color > 16) color = 7;
  local_set_attr(static_cast<uint8_t>(color));
  if (door_state.color_on) door_puts_ansi(ColorTable[color]);
}

void door_set_ansi(uint16_t flag) {
  door_state.ansi_on = flag;
}

void door_goto_xy(int row, int col) {
  if (!door_state.ansi_on || row < 1 || row > 25 || col < 1 || col > 80) return;
  char sequence[9];  // escape, "[", two digits, ";", two digits, "H", terminator
  std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, col);
  door_puts_ansi(sequence);
}

void door_clear_screen() {
  if (door_state.must_end) return;
  if (door_state.ansi_on) {
    door_puts_ansi("\x1b[2J");
    return;
  }
  send_string_to_caller("\f");
  local_console_puts("\x1b[2J");
}

void door_clear_eol() {
  if (door_state.ansi_on) door_puts_ansi("\x1b[K");
}

void door_clear_line(int row) {
  if (!door_state.ansi_on) return;
  door_goto_xy(row, 1);
  door_clear_eol();
}

void door_backspace(int count) {
  for (int i = 0; i < count; ++i) door_puts("\b \b");
}
