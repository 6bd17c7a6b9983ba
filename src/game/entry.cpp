#include "game/entry.h"

#include <cstring>

#include "door/door_open.h"
#include "game/board.h"
#include "game/board_screen.h"
#include "game/busy_lock.h"
#include "game/config.h"
#include "game/end_of_game.h"
#include "game/error_report.h"
#include "game/exit_cause.h"
#include "game/game_io.h"
#include "game/moves.h"
#include "game/run_control.h"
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

}  // namespace

void game_reset() {
  std::memset(version_text, 0, sizeof version_text);
  game_config = GameConfig{};
  board = Board{};
  move_state = MoveState{};
  game_clock = GameClock{};
  score_table = ScoreTable{};
  door_opened = 0;
  door_closed = 0;
  busy_lock_owned = 0;
  exit_cause = ExitCauseRecord{};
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
  if (!file_can_be_read(game_config.drop_file_path)) report_error(110);

  int16_t result = door_open(game_config.drop_file_path, argc > 2 ? argv[2] : nullptr);
  if (result != DOOR_OPEN_OK) {
    report_error(static_cast<int16_t>(result + 100));
    note_error_report(static_cast<int16_t>(result + 100));
    end_program(1);
  }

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
      report_error(17);
      break;
    case BUSY_LOCK_TAKEN:
      break;
  }

  show_presents(game_config.bbs_name);
  show_title(version_text);
  draw_board_frame();
  new_game();
  game_loop();
  show_farewell(game_config.game_name, game_config.bbs_name);
}
