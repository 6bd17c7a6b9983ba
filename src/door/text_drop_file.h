// The text drop files DOOR.SYS, DORINFOx.DEF, CALLINFO.BBS, GENERIC.SYS and DOOR32.SYS, read by
// position into DoorState. Lines end with CR LF, LF or a mix of both. The file is only read, never
// written.
#pragma once
#include <cstdint>

// Reads the file of door_state.drop_kind at path; a DoorOpenResult (0, 1, 2 or 9). Fields the
// format does not reach (a short file) keep their values.
int16_t read_text_drop_file(const char* path);
