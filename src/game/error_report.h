// Reporting a failure: a notice on the screen and one message in "error.fil".
#pragma once
#include <cstdint>
#include <string>

// The message "error.fil" gets for a code, lines ended by CR LF.
const char* error_message(int16_t code);
// The same message as one line, for the sysop's one-line reports.
std::string error_message_line(int16_t code);
// Returns for codes of 100 and more; ends the program with exit code 1 for the others.
void report_error(int16_t code);
