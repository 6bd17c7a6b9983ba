// What the run tells the program that started it, for the sysop's run log. The door's layers
// cannot call the host: the program's wiring fills these hooks in before the game starts, and a
// hook left empty tells nobody.
#pragma once
#include <string>

struct RunEvents {
  // The door run is open: the drop file has been read and the caller's line set up.
  void (*opened)() = nullptr;
  // A failure, as one line that names the file and the system's reason.
  void (*failure)(const char* text) = nullptr;
  // Something else the sysop must read (a busy lock taken over).
  void (*notice)(const char* text) = nullptr;
};

extern RunEvents run_events;

void tell_door_opened();
// The same failure twice in a row (the drop file that neither the game's own check nor door_open
// could open) is told once.
void tell_failure(const std::string& text);
void tell_notice(const std::string& text);
// Forgets the failure last told (a fresh run, in tests); the hooks stay.
void run_events_reset();

// "NAME in FOLDER": a file of the door's own, named with the folder it is looked for in, since
// the sysop reads the line far from the run's current folder.
std::string door_file_named(const char* name);
