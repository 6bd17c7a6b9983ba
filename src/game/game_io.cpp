#include "game/game_io.h"

#include <cstdarg>
#include <cstdio>

#include "game/run_control.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/wait.h"
#include "term/keys.h"
#include "term/output.h"

void show_formatted(const char* format, ...) {
  char buffer[84];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  door_puts(buffer);
}

uint8_t upper_key(uint16_t key) {
  uint8_t ch = static_cast<uint8_t>(key & 0xFF);
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
  return ch;
}

char ask_yes_no() {
  for (;;) {
    uint16_t key = door_wait_key();
    check_must_end();
    uint8_t ch = upper_key(key);
    if (ch == 'Y' || ch == 13) return 'Y';
    if (ch == 'N') return 'N';
  }
}

void wait_any_key() {
  uint16_t key;
  do {
    key = door_wait_key();
    check_must_end();
  } while (key == 0);
}

void pause_seconds(int seconds) {
  // A look for Ctrl-Break (DOS looks only when it is called) and for the run's end each time the
  // PC wakes: a run that must end does not sit the pause out.
  const int64_t end = pc::now_us() + static_cast<int64_t>(seconds) * 1'000'000;
  while (pc::delay_until(end)) {
    pc::dos_check_break();
    check_must_end();
  }
}

int64_t now_seconds() {
  return pc::outside().local_time().unix_seconds;
}

bool file_can_be_read(const char* path) {
  uint16_t handle;
  if (pc::dos_open(path, pc::Access::read, pc::Share::deny_none, handle) != pc::kDosOk)
    return false;
  pc::dos_close(handle);
  return true;
}
