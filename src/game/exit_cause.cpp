#include "game/exit_cause.h"

#include "game/error_messages.h"
#include "game/run_events.h"
#include "state/door_state.h"

ExitCauseRecord exit_cause;

namespace {

bool first() {
  return exit_cause.cause == EXIT_CAUSE_NONE;
}

}  // namespace

void note_no_argument() {
  if (first()) exit_cause.cause = EXIT_CAUSE_NO_ARGUMENT;
}

void note_failure(const std::string& text) {
  tell_failure(text);
  if (!first()) return;
  exit_cause.cause = EXIT_CAUSE_FAILURE;
  exit_cause.text = text;
}

void note_error_report(int16_t code) {
  if (!first()) return;
  exit_cause.cause = EXIT_CAUSE_ERROR_FILE;
  exit_cause.error_code = code;
}

void note_must_end(uint8_t exit_reason) {
  if (!first()) return;
  exit_cause.cause = EXIT_CAUSE_MUST_END;
  exit_cause.exit_reason = exit_reason;
}

void note_busy() {
  if (first()) exit_cause.cause = EXIT_CAUSE_BUSY;
}

void note_for_sysop(const std::string& line) {
  exit_cause.notes.push_back(line);
  tell_notice(line);
}

void note_failure_passed(const std::string& line) {
  for (const std::string& note : exit_cause.notes)
    if (note == line) return;
  exit_cause.notes.push_back(line);
  tell_failure(line);
}

void note_busy_lock_kept(const char* file, const char* reason) {
  exit_cause.lock_kept = std::string("the busy lock ") + file + " could not be removed";
  if (reason && *reason) exit_cause.lock_kept += std::string(": ") + reason;
  tell_failure(exit_cause.lock_kept);
}

std::string exit_line(const std::string& reason_text) {
  if (exit_cause.lock_kept.empty()) return reason_text;
  return reason_text.empty() ? exit_cause.lock_kept : reason_text + "; " + exit_cause.lock_kept;
}

std::vector<std::string> exit_lines(int code, const std::string& reason_text) {
  std::vector<std::string> lines = exit_cause.notes;
  const std::string last = exit_line(code == 1 ? reason_text : "");
  if (!last.empty()) lines.push_back(last);
  return lines;
}

std::string exit_cause_text() {
  switch (exit_cause.cause) {
    case EXIT_CAUSE_NO_ARGUMENT:
      return "no game configuration file given (zidivozo --help shows the usage)";
    case EXIT_CAUSE_FAILURE:
      return exit_cause.text;
    case EXIT_CAUSE_ERROR_FILE:
      return error_message_line(exit_cause.error_code);
    case EXIT_CAUSE_MUST_END:
      switch (exit_cause.exit_reason) {
        case EXIT_CARRIER_LOST:
          return "the caller's carrier was lost";
        case EXIT_KEYBOARD_TIMEOUT:
          return "keyboard timeout: the caller pressed no key for too long";
        case EXIT_SYSOP:
          return "the sysop ended the run with the exit key (F8)";
        case EXIT_TIME_EXPIRED:
          return "the caller's time limit ran out";
        default:
          return "ended by Ctrl-Break";
      }
    case EXIT_CAUSE_BUSY:
      return "another player is in the game (doorbusy.fil)";
    case EXIT_CAUSE_NONE:
      break;
  }
  return "ended by Ctrl-Break";
}

bool exit_cause_is_break() {
  return exit_cause.cause == EXIT_CAUSE_NONE ||
         (exit_cause.cause == EXIT_CAUSE_MUST_END && exit_cause.exit_reason == EXIT_NORMAL);
}

bool exit_cause_is_carrier_lost() {
  return exit_cause.cause == EXIT_CAUSE_MUST_END && exit_cause.exit_reason == EXIT_CARRIER_LOST;
}
