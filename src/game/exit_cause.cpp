#include "game/exit_cause.h"

#include "game/config.h"
#include "game/error_report.h"
#include "state/door_state.h"

ExitCauseRecord exit_cause;

namespace {

bool first() {
  return exit_cause.cause == EXIT_CAUSE_NONE;
}

// The error file's lines as one line.
std::string one_line(const char* text) {
  std::string s;
  for (const char* p = text; *p; ++p) {
    if (*p == '\r') continue;
    s += *p == '\n' ? ' ' : *p;
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

void note_no_argument() {
  if (first()) exit_cause.cause = EXIT_CAUSE_NO_ARGUMENT;
}

void note_config_unopenable(const char* path, const char* reason) {
  if (!first()) return;
  exit_cause.cause = EXIT_CAUSE_CONFIG;
  exit_cause.path = path ? path : "";
  exit_cause.reason = reason ? reason : "";
}

void note_error_report(int16_t code) {
  if (!first()) return;
  exit_cause.cause = EXIT_CAUSE_ERROR_FILE;
  exit_cause.error_code = code;
  // The drop-file failures name the file, as door_open saw it.
  if (code >= 101 && code <= 103) exit_cause.path = game_config.drop_file_path;
}

void note_must_end(uint8_t exit_reason) {
  if (!first()) return;
  exit_cause.cause = EXIT_CAUSE_MUST_END;
  exit_cause.exit_reason = exit_reason;
}

void note_for_sysop(const std::string& line) {
  exit_cause.notes.push_back(line);
}

void note_busy_lock_kept(const char* file, const char* reason) {
  exit_cause.lock_kept = std::string("the busy lock ") + file + " could not be removed";
  if (reason && *reason) exit_cause.lock_kept += std::string(": ") + reason;
}

std::vector<std::string> exit_lines(int code, const std::string& reason_text) {
  std::vector<std::string> lines = exit_cause.notes;
  if (code == 1)
    lines.push_back(exit_cause.lock_kept.empty() ? reason_text
                                                 : reason_text + "; " + exit_cause.lock_kept);
  else if (!exit_cause.lock_kept.empty())
    lines.push_back(exit_cause.lock_kept);
  return lines;
}

std::string exit_cause_text() {
  switch (exit_cause.cause) {
    case EXIT_CAUSE_NO_ARGUMENT:
      return "no game configuration file given (zidivozo --help shows the usage)";
    case EXIT_CAUSE_CONFIG: {
      std::string s = "cannot open the game configuration file " + exit_cause.path;
      if (!exit_cause.reason.empty()) s += ": " + exit_cause.reason;
      return s;
    }
    case EXIT_CAUSE_ERROR_FILE: {
      std::string s = one_line(error_message(exit_cause.error_code));
      return exit_cause.path.empty() ? s : exit_cause.path + ": " + s;
    }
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
    case EXIT_CAUSE_NONE:
      break;
  }
  return "ended by Ctrl-Break";
}

bool exit_cause_is_break() {
  return exit_cause.cause == EXIT_CAUSE_NONE ||
         (exit_cause.cause == EXIT_CAUSE_MUST_END && exit_cause.exit_reason == EXIT_NORMAL);
}
