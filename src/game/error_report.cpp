#include "game/error_report.h"

#include <cstring>

#include "game/busy_lock.h"
#include "game/exit_cause.h"
#include "game/game_io.h"
#include "game/run_control.h"
#include "pc/dos.h"
#include "term/output.h"

namespace {

constexpr char kErrorFile[] = "error.fil";

void write_text(bool open, uint16_t handle, const char* text) {
  if (!open) return;
  uint16_t written;
  pc::dos_write(handle, text, static_cast<uint16_t>(std::strlen(text)), written);
}

}  // namespace

const char* error_message(int16_t code) {
  switch (code) {
    case 1:
      return "Cannot read game configuration file from READ_GAME_CFG function in MAIN\r\n";
    case 2:
      return "File Read Error\r\n";
    case 3:
      return "File Write Error\r\n";
    case 101:
      return "Unable to open BBS system file\r\n(PCBOARD.SYS, DOOR.SYS, DORINFOx.DEF, or "
             "CALLINFO.BBS)\r\n";
    case 102:
      return "Problem reading BBS system file\r\n(PCBOARD.SYS, DOOR.SYS, DORINFOx.DEF, or "
             "CALLINFO.BBS)\r\n";
    case 103:
      return "Unrecognized BBS file type\r\n";
    case 107:
      return "PORT command syntax error\r\n";
    case 108:
      return "Fossil driver specified but no Fossil driver installed or\r\nDigiboard driver not "
             "installed\r\n";
    case 109:
      return "Memory allocation problem\r\n";
    case 110:
      return "Cannot find BBS system file.  Check game configuration file\r\nfor proper path and "
             "filename.\r\n";
    default:
      return "Undefined File Error\r\n";
  }
}

void report_error(int16_t code) {
  check_must_end();
  door_clear_screen();
  door_puts(
      "DOOR FILE ERROR - Please notify the SysOp!\r\nERROR.FIL must be read to identify "
      "problem.\r\n");
  // Created anew, so that the file holds the latest report only.
  uint16_t handle = 0;
  bool open = pc::dos_create(kErrorFile, handle) == pc::kDosOk;
  if (!open) door_puts("Cannot write ERROR.FIL\r\n");
  if (code == 110) {
    write_text(open, handle, "Cannot find BBS system file.  Check game configuration file\r\n");
    write_text(open, handle, "for proper path and filename.\r\n");
  } else {
    write_text(open, handle, error_message(code));
  }
  if (open) pc::dos_close(handle);
  if (code >= 100) return;
  note_error_report(code);
  pause_seconds(5);
  remove_busy_lock();
  end_program(1);
}
