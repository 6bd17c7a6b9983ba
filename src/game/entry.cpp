#include "game/entry.h"

#include <cstring>
#include <string>

#include "door/door_open.h"
#include "game/board.h"
#include "game/board_screen.h"
#include "game/bulletins.h"
#include "game/busy_lock.h"
#include "game/config.h"
#include "game/error_messages.h"
#include "game/error_report.h"
#include "game/exit_cause.h"
#include "game/game_clock.h"
#include "game/game_io.h"
#include "game/move_state.h"
#include "game/moves.h"
#include "game/new_game.h"
#include "game/run_control.h"
#include "game/run_events.h"
#include "game/score_table.h"
#include "game/screens.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/regs.h"
#include "state/door_state.h"
#include "term/output.h"
#include "term/sysop.h"
#include "term/upcalls.h"

const char kGameVersion[] = "3.1";
char version_text[5] = "";
char door_name[21] = "ZIDIVOZO";

namespace {

// Standard output, as a DOS program writes to it (handle 1).
void write_stdout(const char* text) {
  pc::Regs regs;
  regs.ax = 0x4000;
  regs.bx = 1;
  regs.cx = static_cast<uint16_t>(std::strlen(text));
  regs.ds_dx = text;
  pc::int86(0x21, regs);
}

// Why door_open refused the run, for the sysop: the file or setting, and the reason. Made at
// once, while the system's reason for a file that cannot be opened is the latest.
std::string door_open_failure(int16_t result, const char* port_setting) {
  const std::string drop_file = std::string("the drop file ") + drop_file_as_written;
  const std::string setting = std::string("the PORT setting ") + (port_setting ? port_setting : "");
  const std::string message = error_message_line(static_cast<int16_t>(result + 100));
  switch (result) {
    case DOOR_OPEN_CANNOT_OPEN:
      return "cannot open " + drop_file + ": " + pc::dos_last_error_text();
    case DOOR_OPEN_CANNOT_READ:
      return "cannot read " + drop_file + ": it is cut short, unreadable or names no caller";
    case DOOR_OPEN_UNKNOWN_KIND:
      return "cannot read " + drop_file + ": its name is of no kind the door knows (" + message +
             ")";
    case DOOR_OPEN_PORT_SYNTAX:
    case DOOR_OPEN_NO_DRIVER:
      return "cannot use " + setting + ": " + message;
    default:
      return "cannot open the door run with " + drop_file + ": " + message;
  }
}

}  // namespace

void game_reset() {
  std::memset(version_text, 0, sizeof version_text);
  game_config = GameConfig{};
  std::memset(drop_file_as_written, 0, sizeof drop_file_as_written);
  board = Board{};
  move_state = MoveState{};
  game_clock = GameClock{};
  score_table = ScoreTable{};
  door_opened = 0;
  door_closed = 0;
  busy_lock_owned = 0;
  exit_cause = ExitCauseRecord{};
  run_events_reset();
}

int game_main(int argc, char** argv) {
  std::strcpy(version_text, kGameVersion);
  door_state.local_beep_off = 1;
  door_state.sysop_keys_off = 0;
  door_state.close_color = 10;
  door_state.offhook_at_close = 1;
  door_opened = 0;
  term_upcalls.door_name = door_name;

  if (argc < 2) {
    local_clear_screen();
    write_stdout("Command line argument required.  Refer to door documentation!\r\n");
    note_no_argument();
    end_program(1);
  }

  READ_GAME_CFG(argv[1]);
  if (!file_can_be_read(game_config.drop_file_path)) {
    tell_failure(std::string("cannot open the drop file ") + drop_file_as_written + ": " +
                 pc::dos_last_error_text());
    report_error(110);
  }

  const char* port_setting = argc > 2 ? argv[2] : nullptr;
  int16_t result = door_open(game_config.drop_file_path, port_setting);
  if (result != DOOR_OPEN_OK) {
    note_failure(door_open_failure(result, port_setting));
    report_error(static_cast<int16_t>(result + 100));
    end_program(1);
  }
  tell_door_opened();

  door_set_keyboard_timeout(2, 6);
  door_opened = 1;
  pc::dos_at_exit(close_door_at_exit);
  check_must_end();
  // Cursor control is on for every caller; color_on alone picks coloured or plain drawing.
  door_set_ansi(1);

  switch (take_busy_lock()) {
    case BUSY_LOCK_IN_USE:
      show_busy_and_leave();
    case BUSY_LOCK_FAILED:
      note_failure(busy_lock_failure_text());
      report_error(17);
      break;
    case BUSY_LOCK_TAKEN:
      break;
  }
  bulletins_write_missing(read_score_table, kScoreFile);

  show_presents(game_config.bbs_name);
  show_title(version_text);
  draw_board_frame();
  new_game();
  game_loop();
  show_farewell(game_config.game_name, game_config.bbs_name);
}
