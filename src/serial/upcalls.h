// What the serial layer asks of the terminal layer above it. The terminal layer fills these in
// (term_attach), so that the serial code depends on nothing above it. Each may be null.
#pragma once

#include "pc/regs.h"

struct SerialUpcalls {
  void (*poll_keys)() = nullptr;   // one key poll, the key thrown away (keeps the time check alive)
  // The time check and the local keyboard (the sysop's keys carried out), the caller's bytes left
  // waiting for the game.
  void (*poll_local)() = nullptr;
  void (*alarm_beep)() = nullptr;  // keyboard-timeout alarm
  void (*speaker_off)() = nullptr;  // end of an alarm
  pc::Vector video_hook = nullptr;  // the scroll-region hooks com_open installs at 10h and 21h
  pc::Vector dos_hook = nullptr;
};

extern SerialUpcalls serial_upcalls;

// The polls as the serial code makes them: nothing while no terminal layer is attached.
void serial_poll_keys();
void serial_poll_local();
