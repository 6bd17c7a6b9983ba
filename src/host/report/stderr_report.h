// The program's one way to tell the sysop something on standard error: a single line,
// "zidivozo: " and the text. Standard error may be the caller's line itself (a BBS that hands the
// caller over on standard I/O), and the caller must never see such a line: while it is a wire,
// nothing is written at all.
#pragma once

namespace host {

// Whether standard error is a wire; false until the host loop says so.
void stderr_set_wire(bool is_wire);
bool stderr_is_wire();

// Writes the line, cut to fit 1 KB, unless standard error is a wire. While the sysop's terminal is
// taken over and standard error is a terminal, the line is held until the terminal is given back.
// Async-signal-safe.
void report_to_stderr(const char* text);
// The sysop's terminal is taken over (terminal_enter says so), and given back: the lines held
// meanwhile are written.
void stderr_hold();
void stderr_release_held();

// What the sysop is told of during a run goes to the run log as well, where it is kept also when
// standard error is the caller's line: a failure as "failure: TEXT", a notice as it stands.
enum class Report { failure, notice };
void report(Report kind, const char* text);
// The run log's part alone.
void report_to_log(Report kind, const char* text);

// Opens /dev/null on standard input, output or error where one is closed, so that no file the
// door opens later (PCBOARD.SYS, the score table) takes its number and receives a report.
void standard_fds_guard();

}  // namespace host
