// Port selection and set-up, and the close that hands the line back.
#pragma once
#include <cstdint>

#include "pc/regs.h"

// Looks for a PORT setting in the first text, else the second; a DoorOpenResult (0, 7 or 8).
int16_t com_parse_port_setting(const char* first, const char* second);
// Sets the port up (a remote run) and, for every run, installs the timer, video, DOS and
// Ctrl-Break routines.
void com_open(int16_t com_number);
// The modem off hook after a lost carrier (only while the port is open).
void com_hang_up();
// Drains the output, restores the UART, the interrupt controllers and every vector.
void com_close();
void break_isr(pc::Regs& regs);
