#include "door/door_open.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "door/drop_file_node.h"
#include "door/pcboard_sys.h"
#include "door/text_drop_file.h"
#include "door/time_limits.h"
#include "door/upcalls.h"
#include "pc/wait.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_setup.h"
#include "state/door_state.h"
#include "term/local_cursor.h"
#include "term/output.h"
#include "term/scroll_region.h"
#include "term/status.h"
#include "term/upcalls.h"

namespace {

constexpr char kAttributesReset[] = "\x1b[0m";

// The file's own name: what follows the last folder separator (or drive) of the path, so that
// the folders a BBS keeps its nodes in do not decide what kind of file lies in them.
const char* file_name_of(const char* path) {
  const char* name = path;
  for (const char* c = path; *c; ++c)
    if (*c == '/' || *c == '\\' || *c == ':') name = c + 1;
  return name;
}

// The drop file a file name names, looked for anywhere in it in this order.
DropKind drop_kind_of(const char* name) {
  if (std::strstr(name, "PCBOARD")) return PCBOARD_SYS;
  if (std::strstr(name, "CALLINFO.BBS")) return CALLINFO_BBS;
  if (std::strstr(name, "DORINFO")) return DORINFO_DEF;
  if (std::strstr(name, "DOOR.SYS")) return DOOR_SYS;
  if (std::strstr(name, "GENERIC.SYS")) return GENERIC_SYS;
  if (std::strstr(name, "DOOR32.SYS")) return DOOR32_SYS;
  return NO_DROP_FILE;
}

bool com1_wire_named() {
  return door_upcalls.com1_wire_named && door_upcalls.com1_wire_named();
}

// The run has no line its caller could be on, for this reason: COM1 is left with nothing behind
// it, and the run ends as one that finds no carrier at the start, instead of playing to nobody
// while the node is held.
void no_line(const char* why) {
  door_state.com_number = 1;
  if (door_upcalls.com1_no_line) door_upcalls.com1_no_line(why);
}

// The caller's line of a DOOR32.SYS run: always COM1. A wire the sysop named for it serves the
// caller whatever the file says; otherwise comm type 0 is a local run, and types 1 and 2 put the
// descriptor the BBS passed behind COM1 (a telnet stream for type 2). Any other type, and a
// handle no descriptor can have, are refused with the file's own value.
void choose_passed_line() {
  DoorState& d = door_state;
  d.com_number = 1;
  if (com1_wire_named()) return;
  if (d.comm_type == 0) {
    d.com_number = 0;
    std::strcpy(d.connect_text, "Local");
    return;
  }
  char why[160];
  if (d.comm_type != 1 && d.comm_type != 2) {
    std::snprintf(why, sizeof why,
                  "COM1: DOOR32.SYS names the comm type %s, which is none of 0 (local), 1 "
                  "(serial) and 2 (telnet)",
                  d.comm_type_text);
    no_line(why);
  } else if (d.comm_handle == -1) {
    no_line("COM1: the BBS passed no connection in DOOR32.SYS (comm handle -1)");
  } else if (d.comm_handle < 0 || d.comm_handle > INT32_MAX) {
    std::snprintf(why, sizeof why,
                  "COM1: DOOR32.SYS names the comm handle %s, which is no descriptor",
                  d.comm_handle_text);
    no_line(why);
  } else if (door_upcalls.com1_wire_passed) {
    door_upcalls.com1_wire_passed(static_cast<int>(d.comm_handle), d.comm_type == 2);
  }
}

// A drop file may name a COM port the PC has no UART for: a board on Linux writes the caller's
// socket as COM5. A wire the sysop named for COM1 serves that caller, as it does for DOOR32.SYS;
// without one the run has no line.
void choose_line_of_port_without_uart() {
  DoorState& d = door_state;
  if (d.local_mode || com_port.mode != PortMode::none || com_port.port_given) return;
  if (d.com_number >= 1 && d.com_number <= 4) return;
  if (com1_wire_named()) {
    d.com_number = 1;
    return;
  }
  char why[160];
  std::snprintf(why, sizeof why,
                "COM%d: the drop file names a port with nothing behind it (the PC has COM1 to "
                "COM4)",
                d.com_number);
  no_line(why);
}

}  // namespace

const char* exit_message(uint8_t exit_reason) {
  switch (exit_reason) {
    case EXIT_CARRIER_LOST:
      return "\r\n\aCARRIER LOST!!";
    case EXIT_KEYBOARD_TIMEOUT:
      return "\r\n\aAutomatic disconnect, Keyboard Timeout!";
    case EXIT_SYSOP:
      return "\r\n\aSysop has requested your return to the board...";
    case EXIT_TIME_EXPIRED:
      return "\r\n\a Returning to system, time Expired!";
    default:
      return "Returning to system, Please wait...      \r\n";
  }
}

int16_t door_open(char* drop_file_path, const char* port_setting) {
  DoorState& d = door_state;
  term_attach();
  term_upcalls.check_time = door_check_time;
  pc::set_clock_watch(door_time_unchanged_us);
  term_upcalls.read_clock = read_clock_text;

  local_set_attr(7);
  // The file is the one the path names as written: a folder may hold door.sys and DOOR.SYS of
  // two boards. The upper-cased path only tells the kind, by the file's own name in any case.
  const std::string as_given = drop_file_path;
  for (char* c = drop_file_path; *c; ++c)
    *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));

  const char* file_name = file_name_of(drop_file_path);
  d.drop_kind = drop_kind_of(file_name);
  if (d.drop_kind == NO_DROP_FILE) return DOOR_OPEN_UNKNOWN_KIND;
  int16_t result;
  if (d.drop_kind == PCBOARD_SYS) {
    result = read_pcboard_sys(as_given.c_str());
  } else {
    if (d.drop_kind == DORINFO_DEF) {
      // The node is the x of DORINFOx.DEF; DORINFO.DEF gives the full stop.
      const char node[2] = {std::strstr(file_name, "DORINFO")[7], '\0'};
      door_set_node(node);
    }
    result = read_text_drop_file(as_given.c_str());
  }
  if (result != DOOR_OPEN_OK) return result;
  if (d.drop_kind == DOOR32_SYS) choose_passed_line();

  // "Local" and any other speed text with an L in it: no port, and the PORT setting is not read.
  if (std::strchr(d.connect_text, 'L')) {
    d.local_mode = 1;
  } else {
    d.local_mode = 0;
    result = com_parse_port_setting("", port_setting ? port_setting : "");
    if (result != DOOR_OPEN_OK) return result;
    choose_line_of_port_without_uart();
  }

  // The port first: a line that waits for its caller (a listening socket) waits at its first
  // use, and the caller's time starts once the caller is there.
  if (door_upcalls.line_settled) door_upcalls.line_settled(d.local_mode != 0);
  com_open(d.com_number);

  read_date_text(d.date_text);
  read_clock_text(d.clock_text);
  read_clock_text(d.start_time_text);

  status_blank();
  status_drawing = 0;
  status_refresh();

  apply_event_limit();
  door_newline();
  if (d.pcboard_old_layout) apply_old_layout_allowance();
  return DOOR_OPEN_OK;
}

void door_close() {
  DoorState& d = door_state;
  if (d.drop_kind == PCBOARD_SYS) pcboard_write_back();

  // Output the caller will never take is thrown away, so the goodbye is not stuck behind it:
  // output held back, and output that stopped moving (an XOFF never lifted, a caller who stopped
  // reading) once the line has taken nothing for a stall's time.
  const bool held = com_port.tx_blocked != 0;
  if (held)
    com_discard_output();
  else if (!com_port.carrier_lost)
    com_let_stalled_output_go();

  const char* message;
  if (com_port.carrier_lost) {
    if (!held) {
      d.exit_reason = EXIT_CARRIER_LOST;
      d.display_on = 1;
      if (d.offhook_at_close) com_hang_up();
    }
    message = exit_message(d.exit_reason);
    local_console_puts(message);
  } else {
    door_newline();
    if (d.color_on) door_set_color(d.close_color);
    message = exit_message(d.exit_reason);
    door_puts_ansi(message);
    // These are the last bytes the caller gets from the door: the BBS's own screens must not
    // go on in the goodbye's colour.
    if (d.color_on) door_puts_ansi(kAttributesReset);
  }

  // The drain inside the shutdown stops on must_end. The multiport driver's wait has no other
  // limit, so there the flag stays as it is and a run that is ending does not wait at all.
  const uint16_t must_end = d.must_end;
  if (com_port.mode != PortMode::multiport) d.must_end = 0;
  com_close();
  d.must_end = must_end;
}
