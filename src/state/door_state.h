// DoorState: the one record of the running door, read and written by every layer of the door's
// code (game, door, term and serial), with the small enumerations that cross those layers. A plain
// record whose one operation puts it back to its start, in a room of its own below the serial
// layer, so that every layer can share it without depending on anything above itself.
#pragma once
#include <cstdint>
#include <vector>

enum DropKind : uint8_t {
  NO_DROP_FILE,
  PCBOARD_SYS,
  CALLINFO_BBS,
  DORINFO_DEF,
  DOOR_SYS,
  GENERIC_SYS,
  DOOR32_SYS
};

// Results of door_open; the game reports a failure as code + 100.
enum DoorOpenResult : int16_t {
  DOOR_OPEN_OK = 0,
  DOOR_OPEN_CANNOT_OPEN = 1,
  DOOR_OPEN_CANNOT_READ = 2,
  DOOR_OPEN_UNKNOWN_KIND = 3,
  DOOR_OPEN_PORT_SYNTAX = 7,
  DOOR_OPEN_NO_DRIVER = 8,
  DOOR_OPEN_NO_MEMORY = 9,
};

// Why the run ends; picks the closing message of door_close.
enum ExitReason : uint8_t {
  EXIT_NORMAL = 0,
  EXIT_CARRIER_LOST = 1,
  EXIT_KEYBOARD_TIMEOUT = 2,
  EXIT_SYSOP = 3,
  EXIT_TIME_EXPIRED = 4,
};

struct DoorState {
  // Filled by door_open and the drop-file readers.
  DropKind drop_kind = NO_DROP_FILE;
  uint16_t pcboard_old_layout = 0;
  std::vector<uint8_t> pcboard_image;  // PCBOARD.SYS as read, changed in place during the run
  int32_t pcboard_file = -1;           // DOS handle of PCBOARD.SYS, open for the whole run
  char user_name[26] = "";
  char user_handle[26] = "";  // DOOR32.SYS: the name the caller goes by on the board
  char user_city[25] = "";
  char security_text[6] = "";
  int16_t user_record_no = 0;
  char logon_time[6] = "";  // HH:MM
  int16_t minutes_remaining = 0;
  int16_t time_allowed = 0;
  char event_time[6] = "";  // HH:MM
  uint16_t event_active = 0;
  uint16_t event_slide = 0;
  char node_text[4] = "   ";      // the node as the status line shows it
  char node_whole_text[16] = "";  // the node as the drop file names it, for the log and the lock
  char connect_text[6] = "";
  char dte_text[6] = "";
  int16_t com_number = 0;  // also the driver port of a FOSSIL or multiport run
  uint16_t error_corrected = 0;
  uint16_t color_on = 0;
  uint16_t display_on = 0;
  uint16_t printer_on = 0;
  uint16_t page_bell_on = 0;
  uint16_t caller_alarm_on = 0;
  uint16_t local_mode = 0;
  uint16_t ansi_on = 0;
  char date_text[9] = "";        // MM/DD/YY
  char clock_text[9] = "";       // HH:MM:SS
  char start_time_text[9] = "";  // HH:MM:SS

  // DOOR32.SYS: how the BBS passed the caller's line (0 local, 1 serial, 2 telnet) and the
  // descriptor it is on (-1: none passed), each read whole from its line, which is kept as
  // written for what is said of a value the door cannot use. A line that is no number reads as
  // INT64_MIN.
  int64_t comm_type = 0;
  int64_t comm_handle = -1;
  char comm_type_text[21] = "";
  char comm_handle_text[21] = "";

  // The end of the run; also written by the interrupt routines, so read afresh at every test.
  volatile uint16_t must_end = 0;
  volatile uint8_t exit_reason = EXIT_NORMAL;

  // Set by the game before door_open.
  int16_t close_color = 0;
  uint16_t offhook_at_close = 0;
  uint16_t local_beep_off = 0;
  uint16_t sysop_keys_off = 0;
};

extern DoorState door_state;

// The record back to its start values, as at program start (a fresh run, in tests).
void door_state_reset();
