// DOS's table of open files, as the rest of DOS reaches it.
#pragma once
#include <cstdint>

namespace pc {

// The file part of int 21h 40h: writes to a file handle (a count of 0 sets the file's size to the
// current position, as DOS does).
int dos_file_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& written);
// Closes every open file, as the end of a program does.
void dos_close_all();

}  // namespace pc
