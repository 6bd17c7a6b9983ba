// DOS (int 21h) and the DOS services the door calls as functions.
//
// int 21h functions: 02h display output (DL), 25h set vector (AL number, regs.vector),
// 2Ah get date (CX year, DH month, DL day, AL weekday), 2Ch get time (CH hour, CL minute,
// DH second, DL hundredths), 35h get vector (AL number; regs.vector), 40h write to a handle
// (BX handle, CX count, DS:DX buffer; AX bytes written, carry on error). Handles 1 and 2 are the
// console. Every int 21h call first checks for a pending Ctrl-Break.
//
// Files live in the host's file system. Names are matched without regard to case, as DOS does,
// and a backslash separates folders. DOS knows files and folders only: anything else there (a
// FIFO, a device, a socket) cannot be opened, and a file without its owner's write permission is
// read-only to every program.
#pragma once
#include <cstdint>
#include <string>

#include "pc/regs.h"

namespace pc {

void dos_int(Regs& regs);

// DOS error codes.
constexpr int kDosOk = 0;
constexpr int kDosInvalidFunction = 1;
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosInvalidHandle = 6;
constexpr int kDosSeekError = 25;  // a seek before the start of the file or past 2 GB
constexpr int kDosSharingViolation = 32;
constexpr int kDosLockViolation = 33;
constexpr int kDosFileExists = 80;

// File attributes (int 21h 4300h).
constexpr uint8_t kDosReadOnly = 0x01;
constexpr uint8_t kDosDirectory = 0x10;
// A symbolic link of the host's: the name leads to another file, wherever it points.
constexpr uint8_t kDosLink = 0x80;

enum class Access { read, write, read_write };
// deny_all keeps every other opener out, in this process and in any other; deny_none lets others
// in, except one that asks for deny_all.
enum class Share { deny_none, deny_all };
enum class Seek { start, current, end };

int dos_open(const char* path, Access access, Share share, uint16_t& handle);
// Create a file, or empty it when it exists, open for writing (deny none).
int dos_create(const char* path, uint16_t& handle);
// Create a file that must not exist yet (kDosFileExists when it does).
int dos_create_new(const char* path, uint16_t& handle);
// A file that is to appear whole or not at all: made under a name of its own beside path, open
// for reading and writing, until dos_put_in_place gives it path. Closed before that, it goes.
int dos_create_beside(const char* path, uint16_t& handle);
// The file made by dos_create_beside, open on handle, put at path in one step, the handle still
// open on it: with replace false only where nothing has that name yet (kDosFileExists otherwise;
// of two programs putting theirs there at once, one wins), with replace true in the place of
// whatever has it (a link itself, never where it points).
int dos_put_in_place(uint16_t handle, const char* path, bool replace);
int dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t& got);
// A write is made as int 21h 40h, so that hooks in front of DOS see it; handles 1 and 2 are the
// console. A count of 0 sets a file's size to its current position.
int dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& written);
int dos_seek(uint16_t handle, int32_t offset, Seek from, int32_t& position);
int dos_close(uint16_t handle);
int dos_delete(const char* path);
// Record locking (int 21h 5Ch, lock): length bytes from offset of a file open for writing, locked
// against every other handle, in this program or another, until the handle is closed. The lock
// goes with the program: one that is killed leaves none behind. kDosLockViolation when another
// handle holds part of the region; kDosFileNotFound when the file has been deleted since it was
// opened, so that the lock guards nothing (the region stays locked until the handle is closed);
// kDosInvalidFunction where the file system keeps no locks.
int dos_lock(uint16_t handle, uint32_t offset, uint32_t length);
// Whether SHARE is loaded (it is at power on): without it DOS keeps no record locks, as on a file
// system that keeps none, and dos_lock answers kDosInvalidFunction.
void dos_share_load(bool loaded);
// A file shared by programs that each read it, change it and put it back whole
// (dos_replace_file), opened with a lock on all of it that every such program takes:
// Access::read a shared one, which readers hold together, to read a whole file; read_write an
// exclusive one, for the one update at a time, the file made empty when there is none (where a
// link to nothing points). The call waits for the lock, up to kDosLockWaitMs, then answers
// kDosLockViolation. A file replaced or deleted while it waited is opened anew, so the handle
// holds the file its name leads to once the lock is held. The lock goes with the handle's close,
// and with the program; where the file system keeps no locks the file is opened unlocked.
constexpr uint32_t kDosLockWaitMs = 10000;
int dos_open_locked(const char* path, Access access, uint16_t& handle);
int dos_rename(const char* from, const char* to);
// The attributes of a file or folder (kDosReadOnly, kDosDirectory), or kDosLink for a symbolic
// link, whatever it points to; kDosFileNotFound when there is none, kDosAccessDenied for anything
// else of that name.
int dos_get_attributes(const char* path, uint8_t& attributes);
// Puts these bytes in the place of the file's whole contents in one step: a reader, or a run cut
// off meanwhile, finds the old contents or the new ones, never a mix. The new file keeps the old
// one's mode, and its owner and group where this program may set them; a file reached through
// a symbolic link is replaced where the link points. Where the folder lets no new file be made
// but the file itself may be written, it is written in place. A read-only file stays as it is.
int dos_replace_file(const char* path, const void* bytes, uint16_t count);
// The name a file is reached by in the end (int 21h 60h), as the host names it: its last part
// followed through every symbolic link, so that the folder of a file shared through links is the
// one it lies in. kDosPathNotFound for a loop of links.
int dos_true_name(const char* path, std::string& out);
// The host's own words for why the last file call that failed did so ("No such file or
// directory"), for the sysop: DOS's codes are coarser. Empty until one fails.
const char* dos_last_error_text();
// The current folder, where relative names are found (int 21h 47h), named as the host names it,
// for the sysop's messages.
std::string dos_current_directory();

// Who runs the program, for records that other programs read: the machine's name on the network
// (int 21h 5E00h), the boot it runs in (a new one every start of the machine; empty where the
// machine gives none), and the program's process (its PSP in DOS, the host's process id here).
std::string dos_machine_name();
std::string dos_boot_id();
uint32_t dos_process_id();

// The environment: the host's, with what the PC sets over it; empty string and false when the
// variable is not set.
bool dos_getenv(const char* name, std::string& value);
// Sets a variable of the PC's environment over the host's, until the PC is reset.
void dos_setenv(const std::string& name, const std::string& value);
// Takes a variable out of the PC's environment, whatever the host's says.
void dos_unsetenv(const std::string& name);
// Run a program and wait for it (DOS 4Bh); its exit status, or -1 when it could not be run.
int dos_exec(const std::string& path);

// Program termination (DOS 4Ch with the C library's exit hooks): the hooks registered with
// dos_at_exit run last-registered first, once each, then ProgramEnd is thrown to the program's
// entry, which returns its code.
using ExitHook = void (*)();
void dos_at_exit(ExitHook hook);
[[noreturn]] void dos_exit(int code);
struct ProgramEnd {
  int code;
};

// DOS's own Ctrl-C handler at int 23h: ends the program with exit code 1.
void dos_ctrl_c_int(Regs& regs);

// Runs a program's entry as DOS would: its return value, or the code it ended with through
// dos_exit, is the exit code; the exit hooks run on either way out.
int dos_run(int (*entry)(int, char**), int argc, char** argv);

void dos_reset();

}  // namespace pc
