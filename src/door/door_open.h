// Opening and closing the door run around DoorState.
#pragma once
#include <cstdint>

// Recognises the drop file by its own name, the path's last part (upper-casing the path in
// place), reads the file the path names as it was given, chooses local or line, sets the port
// up, starts the clock and draws the status line. A DoorOpenResult.
int16_t door_open(char* drop_file_path, const char* port_setting);
// Writes PCBOARD.SYS back, shows the closing message and hands the line back. Once, at exit.
void door_close();
// The closing message of each exit reason, as door_close shows it.
const char* exit_message(uint8_t exit_reason);
