// The run log (ZIDIVOZO_LOG=PATH): a line for every event of the run, appended to a file the
// nodes of one BBS may share. A line reads "YYYY-MM-DD HH:MM:SS node N pid P: text", in local
// time; the node is "-" until the drop file has named it. Each line is one write to a file opened
// for appending, made under a lock on the whole file, so that the lines of several nodes never
// mix. A log that takes nothing (a full disk, a pipe nobody reads) loses lines, never the run.
#pragma once
#include <string>

namespace host {

// Opens the log for the run; false with the reason when it cannot be opened for appending.
bool run_log_open(const char* path, std::string& reason);
// The node named on the lines from now on (blanks around it dropped).
void run_log_set_node(const char* node);
// Appends the line (a line end inside the text becomes a blank); nothing without a log.
void run_log_write(const char* text);
// The run's last line: "end, exit code N: WHY".
void run_log_end(const char* why, int exit_code);
// The same from a signal handler: async-signal-safe, the local time reckoned with the offset
// from universal time that the last line found.
void run_log_end_from_handler(const char* why, int exit_code);
void run_log_close();

}  // namespace host
