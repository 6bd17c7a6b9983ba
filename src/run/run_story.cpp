#include "run/run_story.h"

#include "game/config.h"
#include "game/exit_cause.h"
#include "game/run_events.h"
#include "host/process/signals.h"
#include "host/report/log_text.h"
#include "host/report/run_log.h"
#include "host/report/stderr_report.h"
#include "pc/dos.h"
#include "run/door_line.h"
#include "run/passed_line.h"
#include "serial/com_port.h"
#include "state/door_state.h"

namespace run {
namespace {

const std::vector<host::UartJumper>* cards = nullptr;
const host::WireSet* wires = nullptr;

// The run is open: who plays, from which drop file, on which line; and the caller, when there.
void log_door_opened() {
  host::run_log_set_node(door_state.node_whole_text);
  std::string text = std::string("open: drop file ") + drop_file_as_written + ", caller " +
                     host::log_name(door_state.user_name) + ", ";
  if (door_state.local_mode) {
    host::run_log_write((text + "a local run").c_str());
    return;
  }
  const DoorLine line = door_line(*cards, *wires);
  if (line.wire == nullptr) {
    host::run_log_write((text + line.port + " with no wire behind it").c_str());
    return;
  }
  const std::string wire = line.wire->label() + "=" + line.wire->name().text;
  host::run_log_write((text + line.port + " on " + wire).c_str());
  if (line.wire->opened() && !com_port.carrier_lost) {
    std::string connected = "caller connected on " + line.port;
    if (!line.wire->peer().empty()) connected += " from " + line.wire->peer();
    host::run_log_write(connected.c_str());
  }
}

void log_failure(const char* text) {
  host::report_to_log(host::Report::failure, text);
}

void log_notice(const char* text) {
  host::report_to_log(host::Report::notice, text);
}

// The door's wire could not be opened, or the BBS passed none, which has been said: no caller
// ever came.
bool no_line() {
  for (const auto& w : wires->wires)
    if (w->failed()) return true;
  return passed_line_none();
}

// Why the run ended, and whether standard error is still to be told.
std::string end_text(int code, bool& tell) {
  tell = code == 1;
  if (code == 0)
    return exit_cause.cause == EXIT_CAUSE_BUSY ? exit_cause_text() : "the game ended normally";
  if (exit_cause_is_carrier_lost() && no_line()) {
    tell = false;
    const char* signal = host::signals_break_text();
    return signal ? signal : "the caller's line could not be opened";
  }
  if (exit_cause_is_break()) {
    if (const char* signal = host::signals_break_text()) return signal;
  }
  return exit_cause_text();
}

}  // namespace

void run_story_start(int argc, char** argv) {
  std::string text = "start: zidivozo";
  for (int i = 1; i < argc && i <= 2; ++i) text += std::string(" ") + argv[i];
  text += " in " + pc::dos_current_directory();
  host::run_log_write(text.c_str());
}

void run_story_follow(const std::vector<host::UartJumper>& uart_cards,
                      const host::WireSet& run_wires) {
  cards = &uart_cards;
  wires = &run_wires;
  run_events.opened = log_door_opened;
  run_events.failure = log_failure;
  run_events.notice = log_notice;
}

int run_story_refused(const std::string& error) {
  host::report(host::Report::failure, error.c_str());
  host::run_log_end(error.c_str(), 1);
  return 1;
}

void run_story_end(int code) {
  bool tell = false;
  const std::string why = end_text(code, tell);
  host::run_log_end(exit_line(why).c_str(), code);
  // Only now, with the sysop's terminal given back, can the lines be read.
  for (const std::string& line : exit_lines(code, tell ? why : ""))
    host::report_to_stderr(line.c_str());
}

}  // namespace run
