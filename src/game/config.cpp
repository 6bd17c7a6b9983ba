#include "game/config.h"

#include <cstring>
#include <string>

#include "game/busy_lock.h"
#include "game/error_report.h"
#include "game/exit_cause.h"
#include "game/game_io.h"
#include "game/run_control.h"
#include "pc/dos.h"
#include "term/output.h"

GameConfig game_config;
char drop_file_as_written[sizeof GameConfig::drop_file_path] = "";

namespace {

// At most this many characters of a line are its text (the drop file's path excepted).
constexpr int kLineChars = 59;

// The file handed out byte by byte, a block read at a time; nothing past what DOS returned is
// ever looked at.
struct FileBytes {
  uint16_t handle = 0;
  uint8_t block[512];
  uint16_t got = 0;
  uint16_t at = 0;
  bool ended = false;
};

int peek_byte(FileBytes& f) {
  if (f.at == f.got) {
    if (f.ended) return -1;
    f.at = 0;
    f.got = 0;
    if (pc::dos_read(f.handle, f.block, sizeof f.block, f.got) != pc::kDosOk || f.got == 0) {
      f.got = 0;
      f.ended = true;
      return -1;
    }
  }
  return f.block[f.at];
}

int next_byte(FileBytes& f) {
  int c = peek_byte(f);
  if (c >= 0) ++f.at;
  return c;
}

// One line's text, at most max characters, into text (max + 1 bytes), and at most max more
// skipped looking for its line feed; false at the end of the file. A bare line feed also ends a line, so that a file saved with Unix line ends still reads
// line by line.
bool read_line(FileBytes& f, char* text, int max) {
  int n = 0;
  int c = peek_byte(f);
  if (c < 0) return false;
  bool ended_by_lf = false;
  while (n < max) {
    c = next_byte(f);
    if (c < 0 || c == '\r') break;
    if (c == '\n') {
      ended_by_lf = true;
      break;
    }
    text[n++] = static_cast<char>(c);
  }
  text[n] = '\0';
  if (ended_by_lf) return true;
  // The rest of the line and its line feed.
  for (int skipped = 0;; ++skipped) {
    c = peek_byte(f);
    if (c < 0) break;
    if (c == '\n') {
      next_byte(f);
      break;
    }
    if (skipped == max) break;
    next_byte(f);
  }
  return true;
}

void copy_field(char* field, size_t capacity, const char* text) {
  size_t n = std::strlen(text);
  if (n > capacity - 1) n = capacity - 1;
  std::memcpy(field, text, n);
  field[n] = '\0';
}

}  // namespace

void READ_GAME_CFG(const char* path) {
  check_must_end();
  uint16_t handle;
  if (pc::dos_open(path, pc::Access::read, pc::Share::deny_none, handle) != pc::kDosOk) {
    note_failure(std::string("cannot open the game configuration file ") + path + ": " +
                 pc::dos_last_error_text());
    door_clear_screen();
    door_puts("Cannot find game configuration file - Program Aborting\r\n");
    pause_seconds(4);
    remove_busy_lock();
    end_program(1);
  }
  pc::dos_close(handle);

  FileBytes file;
  if (pc::dos_open(path, pc::Access::read, pc::Share::deny_none, file.handle) != pc::kDosOk) {
    note_failure(std::string("cannot read the game configuration file ") + path + ": " +
                 pc::dos_last_error_text());
    report_error(1);
  }

  // Lines after the fourth would go nowhere, so reading stops there.
  char text[kDropFilePathChars + 1];
  for (int line = 1; line <= 4; ++line) {
    if (!read_line(file, text, line == 2 ? kDropFilePathChars : kLineChars)) break;
    switch (line) {
      case 1:
        copy_field(game_config.game_name, sizeof game_config.game_name, text);
        break;
      case 2:
        copy_field(game_config.drop_file_path, sizeof game_config.drop_file_path, text);
        break;
      case 3:
        copy_field(game_config.bbs_name, sizeof game_config.bbs_name, text);
        break;
      default:
        copy_field(game_config.sysop_name, sizeof game_config.sysop_name, text);
        break;
    }
  }
  pc::dos_close(file.handle);
  std::memcpy(drop_file_as_written, game_config.drop_file_path, sizeof drop_file_as_written);
}
