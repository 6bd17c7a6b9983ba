// The scrolling region of the local screen: rows 1-23 scroll, rows 24 and 25 belong to the sysop
// status line. Two hooks in front of int 10h and int 21h keep every line feed, scroll and cursor
// move of anybody (the door, the DOS console driver, a program run from the shell) inside it.
#pragma once
#include <cstdint>

#include "pc/regs.h"

// Kept in BIOS terms (0-based).
struct ScrollRegion {
  uint8_t top = 0;
  uint8_t left = 0;
  uint8_t bottom = 22;
  uint8_t right = 79;
  uint8_t last_row_below = 0;  // the last row asked below the region
};

extern ScrollRegion scroll_region;
// Set while the status rows are drawn: a character past column 80 then goes on at row 25.
extern uint16_t status_drawing;

void local_region_full();
void local_region_restore();

// The hooks; each passes what it does not finish to the vector saved in com_port when it was
// installed (saved_video_vector, saved_dos_vector).
void video_hook(pc::Regs& regs);
void dos_hook(pc::Regs& regs);
