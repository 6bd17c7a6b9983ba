// Why the program ends with exit code 1, noted where the game decides to end so, for the one line
// the sysop finds on standard error once the terminal is back. The first cause noted stands: a
// break during the pause before an error's end does not hide the error.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum ExitCause : uint8_t {
  EXIT_CAUSE_NONE,         // nothing noted: DOS's own Ctrl-C handler ended the program
  EXIT_CAUSE_NO_ARGUMENT,  // no game configuration file on the command line
  EXIT_CAUSE_CONFIG,       // the game configuration file cannot be opened
  EXIT_CAUSE_ERROR_FILE,   // an error report ended the run; error.fil says which
  EXIT_CAUSE_MUST_END,     // the door layer ended the run (must_end, exit_reason)
};

struct ExitCauseRecord {
  ExitCause cause = EXIT_CAUSE_NONE;
  int16_t error_code = 0;   // EXIT_CAUSE_ERROR_FILE
  uint8_t exit_reason = 0;  // EXIT_CAUSE_MUST_END: DoorState's exit_reason when it was seen
  std::string path;         // the configuration file, or the drop file of codes 101 to 103
  std::string reason;       // the system's words for why the configuration file cannot be opened
  // Whatever the exit code: lines the sysop must read (a busy lock taken over), and why the busy
  // lock could not be removed, with its file, which the exit line of a failed run also says.
  std::vector<std::string> notes;
  std::string lock_kept;
};

extern ExitCauseRecord exit_cause;

void note_no_argument();
void note_config_unopenable(const char* path, const char* reason);
void note_error_report(int16_t code);
void note_must_end(uint8_t exit_reason);
void note_for_sysop(const std::string& line);
void note_busy_lock_kept(const char* file, const char* reason);

// The line for the sysop, without the program's name.
std::string exit_cause_text();
// The lines for the sysop once the run is over, without the program's name: the notes, then for
// exit code 1 the reason (reason_text, which the host may know better than the game) with a kept
// busy lock, for any other code the kept lock alone.
std::vector<std::string> exit_lines(int code, const std::string& reason_text);
// The run ended by a break (Ctrl-Break, or a signal the host turned into one).
bool exit_cause_is_break();
