// Port selection and set-up: the PORT setting, the choice of a standard COM port, the UART's
// vector and interrupt line, and the routines every run installs.
#pragma once
#include <cstdint>

#include "pc/regs.h"

// Looks for a PORT setting in the first text, else the second; a DoorOpenResult (0, 7 or 8). A
// refused setting makes the run local.
int16_t com_parse_port_setting(const char* first, const char* second);
// Sets the port up (a remote run) and, for every run, installs the timer, video, DOS and
// Ctrl-Break routines. The outcome is in ComPort (port_open, carrier_lost) and DoorState.must_end.
void com_open(int16_t com_number);
// The UART path: the standard port of a COM number 1-4 (unless the PORT setting named one), DTR
// up, and the carrier checked; without a carrier the run ends.
void com_select_port(int16_t com_number);
void break_isr(pc::Regs& regs);
