// The messages of the error codes, as "error.fil" gets them and as the sysop's one-line reports
// say them.
#pragma once
#include <cstdint>
#include <string>

// The message "error.fil" gets for a code, lines ended by CR LF.
const char* error_message(int16_t code);
// The same message as one line, for the sysop's one-line reports.
std::string error_message_line(int16_t code);
