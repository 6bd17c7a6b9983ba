// An interrupt vector read and set through DOS (functions 35h and 25h), as the port's set-up
// installs its routines and its close puts the saved ones back.
#pragma once
#include <cstdint>

#include "pc/regs.h"

pc::Vector dos_get_vector(uint8_t number);
void dos_set_vector(uint8_t number, pc::Vector handler);
