// What DOS still does for a program cut off in the middle: should the host have to end the
// program from a signal handler, without the program's own closing, the file images the program
// asked for are written back and the files it asked to have removed are removed. Everything is
// made ready in plain memory when asked, so that carrying it out takes only async-signal-safe
// calls and no memory of the program's but the images themselves.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

// The image is written over the file open on this handle, from its first byte. Its memory must
// stay where it is while the handle is open (its bytes may change); closing the handle forgets it.
void sudden_end_write_back(uint16_t handle, const void* image, size_t n);
// The file (a DOS path) is removed, but only while it is still the file it is now: one that a
// later program made in its place is left alone. Deleting it through DOS forgets it.
void sudden_end_remove(const char* path);

// Carries it all out, once; async-signal-safe.
void sudden_end_carry_out();
void sudden_end_reset();

// For DOS's own file calls: the handle was closed; the file of this device and inode goes.
void sudden_end_handle_closed(uint16_t handle);
void sudden_end_file_gone(uint64_t dev, uint64_t ino);

}  // namespace pc
