// The sysop's terminal while the door owns it: raw mode, the alternate screen, no autowrap.
// Everything it changes is put back by terminal_leave, which is also safe inside a signal handler.
#pragma once

namespace host {

// Saves the terminal's modes and takes it over; false (and nothing changed) when in_fd is not
// a terminal.
bool terminal_enter(int in_fd, int out_fd);
// Takes it over again after terminal_leave, with the modes saved by terminal_enter.
void terminal_reenter();
// Puts the saved modes and the normal screen back, writes text there when given, and then the
// reports held for standard error meanwhile (the last thing the sysop reads). Async-signal-safe;
// does nothing when the terminal is not taken over.
void terminal_leave(const char* text = nullptr, unsigned long n = 0);
bool terminal_active();

// The bytes that take a terminal's screen over (the alternate screen, no autowrap, cleared) and
// that give it back, for a terminal at the far end of a socket.
const char* terminal_enter_sequence();
const char* terminal_leave_sequence();

// The terminal's size; false when it cannot be told.
bool terminal_size(int& rows, int& cols);

// Writes all of the bytes to the terminal, however many writes that takes; false when the
// terminal is gone.
bool terminal_write(const char* data, unsigned long n);

}  // namespace host
