#include "game/score_table.h"

#include <cstring>
#include <string>

#include "game/board.h"
#include "game/bulletins.h"
#include "game/error_report.h"
#include "game/exit_cause.h"
#include "game/game_clock.h"
#include "game/game_io.h"
#include "game/run_control.h"
#include "game/run_events.h"
#include "game/score_screen.h"
#include "pc/dos.h"
#include "state/door_state.h"
#include "term/output.h"

ScoreTable score_table;

namespace {

constexpr size_t kNameBytes = sizeof(ScoreRow::name);

// The table's failure for the sysop, the system's reason last: the error file only says "File
// Read Error" or "File Write Error".
void score_file_failed(const char* what, const char* so, int16_t code) {
  note_failure(std::string(what) + " the score table " + door_file_named(kScoreFile) + so + ": " +
               pc::dos_last_error_text());
  report_error(code);
}

void put_word(uint8_t* at, int16_t value) {
  uint16_t v = static_cast<uint16_t>(value);
  at[0] = static_cast<uint8_t>(v & 0xFF);
  at[1] = static_cast<uint8_t>(v >> 8);
}

int16_t get_word(const uint8_t* at) {
  return static_cast<int16_t>(at[0] | at[1] << 8);
}

// A time a game can have taken; a row holding another was not written by a game.
bool played_time(const ScoreRow& row) {
  return row.minutes >= 0 && row.seconds >= 0 && row.seconds <= 59;
}

// The table file, open on this handle, into bytes (n of them: a shorter file fills only what it
// holds); the DOS result of a read that failed.
int read_score_file(uint16_t handle, uint8_t* bytes, size_t& n) {
  n = 0;
  int rc = pc::kDosOk;
  while (n < kScoreFileBytes) {
    uint16_t got = 0;
    rc = pc::dos_read(handle, bytes + n, static_cast<uint16_t>(kScoreFileBytes - n), got);
    if (rc != pc::kDosOk || got == 0) break;
    n += got;
  }
  return rc;
}

void piece(int16_t colour, const char* text) {
  door_set_color(colour);
  door_puts(text);
}

void banner() {
  if (door_state.color_on != 0)
    door_puts_ansi((std::string(kBannerAnsi) + kBannerText + "\x1B[0m").c_str());
  else
    door_puts(kBannerText);
}

void draw_piece(int16_t colour, const char* text) {
  if (colour == kBannerColour)
    banner();
  else
    piece(colour, text);
}

}  // namespace

void score_table_to_bytes(const ScoreTable& table, uint8_t* bytes) {
  for (int i = 0; i < 8; ++i) {
    const ScoreRow& row = table.rows[i];
    uint8_t* at = bytes + i * kScoreRowBytes;
    std::memcpy(at, row.name, kNameBytes);
    put_word(at + 37, row.minutes);
    put_word(at + 39, row.seconds);
    put_word(at + 41, row.bombs);
  }
}

void score_table_from_bytes(ScoreTable& table, const uint8_t* bytes, size_t n) {
  uint8_t image[kScoreFileBytes];
  score_table_to_bytes(table, image);
  std::memcpy(image, bytes, n < kScoreFileBytes ? n : kScoreFileBytes);
  for (int i = 0; i < 8; ++i) {
    ScoreRow& row = table.rows[i];
    const uint8_t* at = image + i * kScoreRowBytes;
    std::memcpy(row.name, at, kNameBytes);
    row.minutes = get_word(at + 37);
    row.seconds = get_word(at + 39);
    row.bombs = get_word(at + 41);
  }
}

int read_score_table(ScoreTable& table) {
  uint16_t handle = 0;
  int rc = pc::dos_open_locked(kScoreFile, pc::Access::read, handle);
  if (rc != pc::kDosOk) return rc;
  uint8_t bytes[kScoreFileBytes];
  size_t n = 0;
  rc = read_score_file(handle, bytes, n);
  pc::dos_close(handle);
  if (rc == pc::kDosOk) score_table_from_bytes(table, bytes, n);
  return rc;
}

ScoreRecordResult record_score(ScoreTable& table, int16_t k, const char* name, int16_t minutes,
                               int16_t seconds) {
  for (ScoreRow& row : table.rows) {
    std::memcpy(row.name, "NONE", 5);
    row.bombs = 0;
  }
  // One result at a time: from the read to the rewrite the table is locked against every other
  // door, so that no two nodes ending at once can each write back a table without the other's.
  uint16_t handle = 0;
  int rc = pc::dos_open_locked(kScoreFile, pc::Access::read_write, handle);
  // A table this run may not write is still read, under the readers' lock: a result that does
  // not take its row leaves it as it is, and one that does is refused when written.
  if (rc == pc::kDosAccessDenied) {
    rc = pc::dos_open_locked(kScoreFile, pc::Access::read, handle);
    if (rc != pc::kDosOk && rc != pc::kDosFileNotFound) return SCORE_NOT_READ;
  }
  if (rc != pc::kDosOk && rc != pc::kDosFileNotFound) return SCORE_NOT_OPENED;
  ScoreRecordResult result = SCORE_KEPT;
  if (rc == pc::kDosOk) {
    uint8_t bytes[kScoreFileBytes];
    size_t n = 0;
    // A table that is there but cannot be read is kept as it is: written over, its other rows
    // would be lost.
    if (read_score_file(handle, bytes, n) == pc::kDosOk)
      score_table_from_bytes(table, bytes, n);
    else
      result = SCORE_NOT_READ;
  }
  const ScoreTable before = table;
  if (result == SCORE_KEPT && score_row_take(table, k, name, minutes, seconds) == 'Y') {
    // The bulletins first: the lock holds every other door back only until the new table is in
    // place, after which the next one goes on, and bulletins written then could land after its.
    bulletins_write(table, kScoreFile);
    uint8_t bytes[kScoreFileBytes];
    score_table_to_bytes(table, bytes);
    // Put back whole, so that a run cut off while writing never leaves half a table, and in the
    // file that is there: its mode, its owner, the link it is reached through are kept.
    result = pc::dos_replace_file(kScoreFile, bytes, kScoreFileBytes) == pc::kDosOk
                 ? SCORE_TAKEN
                 : SCORE_NOT_WRITTEN;
    if (result == SCORE_NOT_WRITTEN) bulletins_write(before, kScoreFile);
  }
  if (rc == pc::kDosOk) pc::dos_close(handle);
  return result;
}

void record_result(int16_t missed) {
  check_must_end();
  const auto k = static_cast<int16_t>(kBombs - missed);
  switch (
      record_score(score_table, k, door_state.user_name, game_clock.minutes, game_clock.seconds)) {
    case SCORE_TAKEN:
    case SCORE_KEPT:
      return;
    case SCORE_NOT_OPENED:
    case SCORE_NOT_WRITTEN:
      score_file_failed("cannot write", "", 3);
      return;
    case SCORE_NOT_READ:
      score_file_failed("cannot read", ", so the result is not recorded", 3);
      return;
  }
}

void load_score_table() {
  check_must_end();
  if (read_score_table(score_table) != pc::kDosOk) score_file_failed("cannot read", "", 2);
}

char score_row_take(ScoreTable& table, int16_t k, const char* name, int16_t minutes,
                    int16_t seconds) {
  if (k < 1 || k > 8) return 'N';
  ScoreRow& row = table.rows[k - 1];
  // An equal time goes to the newer player.
  bool takes = row.bombs == 0 || !played_time(row) || minutes < row.minutes ||
               (minutes == row.minutes && seconds <= row.seconds);
  if (!takes) return 'N';
  row.minutes = minutes;
  row.seconds = seconds;
  row.bombs = k;
  size_t n = strnlen(name, sizeof door_state.user_name - 1);
  std::memcpy(row.name, name, n);
  row.name[n] = '\0';
  return 'Y';
}

char update_score_table(int16_t k) {
  check_must_end();
  return score_row_take(score_table, k, door_state.user_name, game_clock.minutes,
                        game_clock.seconds);
}

void show_score_table() {
  check_must_end();
  if (!file_can_be_read(kScoreFile)) return;
  load_score_table();
  door_clear_screen();
  door_goto_xy(3, 1);
  score_frame(draw_piece);
  door_set_color(kEntryColour);
  for (int k = 1; k <= 8; ++k) {
    for (const ScoreEntry& entry : score_entries(score_table.rows[k - 1])) {
      door_goto_xy(7 + k, entry.col);
      door_puts(entry.text.c_str());
    }
  }
  door_goto_xy(22, 27);
  door_set_color(14);
  door_puts("< PRESS ANY KEY TO CONTINUE >");
  door_goto_xy(24, 80);
  wait_any_key();
}
