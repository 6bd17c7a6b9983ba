// PCBOARD.SYS: read into DoorState and held open, with all sharing denied, for the whole run; its
// image is written back when the run closes.
#pragma once
#include <cstdint>

// Reads the file at path and keeps it open; a DoorOpenResult (0, 1, 2 or 9).
int16_t read_pcboard_sys(const char* path);
// Writes pcboard_image back over the file from its first byte and closes it. A failed write is
// not reported.
void pcboard_write_back();
// The integer part of a Microsoft Binary Format single, saturated to 16 bits.
int16_t mbf_to_int(const uint8_t bytes[4]);
