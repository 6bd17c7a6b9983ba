// DOS's table of open files and its view of the host's file system, as the rest of DOS reaches
// them.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace pc {

// The file part of int 21h 40h: writes to a file handle (a count of 0 sets the file's size to the
// current position, as DOS does).
int dos_file_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& written);
// Closes every open file, as the end of a program does.
void dos_close_all();

// Every DOS service the program calls is a PC entry point and a DOS check for Ctrl-Break.
void dos_enter();
// The host path of a DOS path (any case, backslashes, a drive letter); a DOS error code.
int dos_host_path(const char* dos_path, std::string& out);
// A failure of a file call, with the host's reason for it noted for dos_last_error_text.
int dos_failed(int dos_code, const char* reason);
int dos_failed_errno(int dos_code, int err);
// The reasons of DOS's own refusals.
inline constexpr char kDosNotAFile[] = "not a file (a FIFO, a device or a socket)";
inline constexpr char kDosReadOnlyText[] = "read-only (no write permission for its owner)";
// The DOS error code of a host errno.
int dos_error_code(int err);
// A file with DOS's read-only attribute.
bool dos_read_only(const struct stat& st);

}  // namespace pc
