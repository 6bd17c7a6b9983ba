// The signals the door answers. SIGTERM and SIGINT ask for the run's end as Ctrl-Break does; a
// second one asks for the end now, as Ctrl-Break held down: the run closes as it always does
// but waits for nothing on the way. Should it still run 2 seconds later (stuck where no break
// reaches it), the program ends from the signal handler (exit code 1), and still leaves nothing
// behind (see last_resort.h): the busy lock goes, PCBOARD.SYS is written back, the display socket
// and the shell's process group go, the terminals get their modes back, and standard error a
// line.
// SIGHUP is noted: with a stdio wire it is the caller's carrier dropping, otherwise it is taken as
// a break too. SIGWINCH notes a new terminal
// size. SIGTSTP puts the terminal back before the stop, SIGCONT asks for it to be taken over again.
// A crash puts the terminal back before the crash takes its course. Each signal also writes a byte
// into a pipe, so that a poll on signals_wake_fd() returns when one came, SIGCHLD as well.
#pragma once

namespace host {

void signals_install();
int signals_wake_fd();
// Empties the wake pipe.
void signals_drain();

// Each returns whether its signal came since the last call, and forgets it.
bool signals_take_break();
// A second break came: the run must end now.
bool signals_take_end_now();
bool signals_take_resize();
bool signals_take_continue();
// Whether SIGHUP came at all.
bool signals_hangup_seen();
// From now on SIGHUP only drops the carrier of the stdio wire; it is no break.
void signals_hangup_drops_carrier();
// The stdio wire is not the run's line after all (a local run): SIGHUP is a break again, and one
// that came meanwhile is taken as one now.
void signals_hangup_ends_run();
// Whether a break came that the door has not been handed yet; a wire waiting for its caller
// gives up on it.
bool signals_break_pending();
// Whether any break came at all: the run is ending, and a program the door runs is ended too.
bool signals_run_ending();
// Why a signal asked for the run's end, for the sysop ("ended by SIGTERM"); null when none did.
const char* signals_break_text();
// Whether any signal is waiting to be taken; cheap enough for every safe point.
bool signals_pending();

// While another program runs in the foreground, the keyboard's SIGINT and SIGQUIT are its own; a
// SIGINT sent to the door by anyone else is a break as ever.
void signals_child_started();
void signals_child_ended();

}  // namespace host
