// Reporting a failure: a notice on the screen and one message in "error.fil".
#pragma once
#include <cstdint>

// Returns for codes of 100 and more; ends the program with exit code 1 for the others.
void report_error(int16_t code);
