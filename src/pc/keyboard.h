// BIOS keyboard (int 16h): the type-ahead buffer of keystrokes, each a scan code and a character.
//
//   00h read a keystroke, waiting for one (AH scan code, AL character)
//   01h is a keystroke waiting: zero flag clear and AX the keystroke (left in the buffer), or zero
//       flag set when none waits. A second check within one tick that finds none idles the PC
//       until the next tick or input.
//
// Ctrl-Break from the keyboard calls int 1Bh; DOS then calls int 23h at its next check of the
// console (any int 21h or int 16h call).
#pragma once
#include <cstdint>

#include "pc/regs.h"

namespace pc {

constexpr int kKeyboardBufferKeys = 15;

void bios_keyboard_int(Regs& regs);

// A keystroke from the keyboard; false when the buffer is full (the BIOS beeps and drops it).
bool keyboard_push(uint8_t scan, uint8_t ch);
bool keyboard_has_key();
int keyboard_free_slots();
// DOS's look for Ctrl-C while it writes to the console: a Ctrl-C waiting first in the buffer is
// taken out; true when there was one.
bool keyboard_take_ctrl_c();
// Ctrl-Break was pressed.
void keyboard_ctrl_break();
// Ctrl-Break is held down and stays so: from now on every DOS check calls int 23h, so that what
// the program's break routine does it does again at each DOS or keyboard call, until the end.
void keyboard_hold_ctrl_break();
// Whether a Ctrl-Break waits for DOS's next check, or is held down.
bool keyboard_break_waiting();
// Whether Ctrl-Break is held down: the run is to end now, waiting for nothing on the way.
bool keyboard_break_held();
// DOS's check for a pending Ctrl-Break: calls int 23h once for it.
void dos_check_break();

// The BIOS's own int 1Bh: notes the break for DOS.
void bios_break_int(Regs& regs);

void keyboard_reset();

}  // namespace pc
