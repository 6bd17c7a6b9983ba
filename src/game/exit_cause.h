// Why the program ends, noted where the game decides to end so: for the lines the sysop finds
// on standard error once the terminal is back (exit code 1), and for the end of the run log. The
// first cause noted stands: a break during the pause before an error's end does not hide the
// error.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum ExitCause : uint8_t {
  EXIT_CAUSE_NONE,         // nothing noted: the game's end, or DOS's own Ctrl-C handler
  EXIT_CAUSE_NO_ARGUMENT,  // no game configuration file on the command line
  EXIT_CAUSE_FAILURE,      // a failure ended the run; its line names the file and the reason
  EXIT_CAUSE_ERROR_FILE,   // an error report ended the run; error.fil says which
  EXIT_CAUSE_MUST_END,     // the door layer ended the run (must_end, exit_reason)
  EXIT_CAUSE_BUSY,         // another player holds the door (exit code 0)
};

struct ExitCauseRecord {
  ExitCause cause = EXIT_CAUSE_NONE;
  int16_t error_code = 0;   // EXIT_CAUSE_ERROR_FILE
  uint8_t exit_reason = 0;  // EXIT_CAUSE_MUST_END: DoorState's exit_reason when it was seen
  std::string text;         // EXIT_CAUSE_FAILURE
  // Whatever the exit code: lines the sysop must read (a busy lock taken over), and why the busy
  // lock could not be removed, with its file, which the exit line of a failed run also says.
  std::vector<std::string> notes;
  std::string lock_kept;
};

extern ExitCauseRecord exit_cause;

void note_no_argument();
// A failure that ends the run, told at once as well (run_events).
void note_failure(const std::string& text);
void note_error_report(int16_t code);
void note_must_end(uint8_t exit_reason);
void note_busy();
// Both told at once as well: the note as it stands, the kept lock as a failure.
void note_for_sysop(const std::string& line);
void note_busy_lock_kept(const char* file, const char* reason);
// A failure the run goes on after (a bulletin that could not be written): told at once as a
// failure, and among the notes for the end, once however often it happens.
void note_failure_passed(const std::string& line);

// The line for the sysop, without the program's name.
std::string exit_cause_text();
// The run's last word: the reason (empty when it has been said already) with a kept busy lock.
std::string exit_line(const std::string& reason_text);
// The lines for the sysop once the run is over, without the program's name: the notes, then for
// exit code 1 the reason (reason_text, which the host may know better than the game; empty when
// the host has said it already) with a kept busy lock, for any other code the kept lock alone.
std::vector<std::string> exit_lines(int code, const std::string& reason_text);
// The run ended by a break (Ctrl-Break, or a signal the host turned into one).
bool exit_cause_is_break();
// The door layer ended the run because the caller's carrier was gone (or never there).
bool exit_cause_is_carrier_lost();
