// DOS's table of open files, as the rest of DOS reaches it.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// The file part of int 21h 40h: writes to a file handle (a count of 0 sets the file's size to the
// current position, as DOS does).
int dos_file_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& written);
// Closes every open file, as the end of a program does.
void dos_close_all();
// The host's descriptor behind an open file handle, or -1.
int dos_host_fd(uint16_t handle);
// The host's path of a DOS path, found as DOS finds it (without regard to case); a DOS error code.
int dos_host_path(const char* dos_path, std::string& out);

}  // namespace pc
