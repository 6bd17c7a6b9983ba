// The busy lock "doorbusy.fil" that keeps a second player (another BBS node) out of the game.
//
// The lock says who holds it: a first line naming it a busy lock of this door, then the machine,
// its boot, the process, the node and the start of the run. The run keeps it open with a record
// lock (DOS's, which goes with the program), so a lock left by a run that is gone (killed, the
// machine restarted) is told apart from a live one and taken over. A lock without that record (an
// empty file a sysop made by hand to close the door, another program's, an older version's) or
// one of another machine (a folder shared between machines) always means another player.
#pragma once
#include <cstdint>
#include <string>

enum BusyLockResult { BUSY_LOCK_TAKEN, BUSY_LOCK_IN_USE, BUSY_LOCK_FAILED };

extern const char kBusyLockFile[];  // "doorbusy.fil", in the current folder

// 1 while this run holds the lock it created or took over.
extern int16_t busy_lock_owned;

// Creates the lock with this run's record in one step, or takes over one whose run is gone; of
// two runs starting at once only one wins. A lock left alone that may be nobody's (empty,
// another program's, another machine's, a link) is noted for the sysop with what it holds.
BusyLockResult take_busy_lock();
// After BUSY_LOCK_FAILED: "cannot create doorbusy.fil in FOLDER: " and why.
std::string busy_lock_failure_text();
// Deletes the lock if this run holds it; a lock held by another node's run is left alone. A lock
// that cannot be deleted is noted for the sysop with the reason.
void remove_busy_lock();
