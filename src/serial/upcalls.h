// What the serial layer asks of the terminal layer above it. The terminal layer fills these in
// (term_attach), so that the serial code depends on nothing above it. Each may be null.
#pragma once

struct SerialUpcalls {
  void (*poll_keys)() = nullptr;    // one key poll, the key thrown away (keeps the time check alive)
  void (*alarm_beep)() = nullptr;   // keyboard-timeout alarm
  void (*speaker_off)() = nullptr;  // end of an alarm
};

extern SerialUpcalls serial_upcalls;
