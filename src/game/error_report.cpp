#include "game/error_report.h"

#include <cstring>
#include <string>

#include "game/busy_lock.h"
#include "game/error_messages.h"
#include "game/exit_cause.h"
#include "game/game_io.h"
#include "game/run_control.h"
#include "game/run_events.h"
#include "pc/dos.h"
#include "term/output.h"

namespace {

constexpr char kErrorFile[] = "error.fil";

// False, with the reason, when the text did not all reach the file (a full disk writes short).
bool write_text(uint16_t handle, const char* text, std::string& why) {
  const auto length = static_cast<uint16_t>(std::strlen(text));
  uint16_t written = 0;
  if (pc::dos_write(handle, text, length, written) != pc::kDosOk) {
    why = pc::dos_last_error_text();
    return false;
  }
  if (written == length) return true;
  why = "the disk is full";
  return false;
}

}  // namespace

void report_error(int16_t code) {
  check_must_end();
  door_clear_screen();
  door_puts(
      "DOOR FILE ERROR - Please notify the SysOp!\r\nERROR.FIL must be read to identify "
      "problem.\r\n");
  // Created anew, so that the file holds the latest report only. A file that did not take the
  // whole message (a full disk) is no report either: the screen says it could not be written.
  uint16_t handle = 0;
  std::string why;
  bool written = pc::dos_create(kErrorFile, handle) == pc::kDosOk;
  if (written) {
    if (code == 110) {
      written =
          write_text(handle, "Cannot find BBS system file.  Check game configuration file\r\n",
                     why) &&
          write_text(handle, "for proper path and filename.\r\n", why);
    } else {
      written = write_text(handle, error_message(code), why);
    }
    pc::dos_close(handle);
  } else {
    why = pc::dos_last_error_text();
  }
  if (!written) {
    door_puts("Cannot write ERROR.FIL\r\n");
    tell_failure("cannot write " + door_file_named(kErrorFile) + ": " + why);
  }
  if (code >= 100) return;
  note_error_report(code);
  pause_seconds(5);
  remove_busy_lock();
  end_program(1);
}
