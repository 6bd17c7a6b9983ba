// The busy lock "doorbusy.fil" that keeps a second player (another BBS node) out of the game.
#pragma once
#include <cstdint>

enum BusyLockResult { BUSY_LOCK_TAKEN, BUSY_LOCK_IN_USE, BUSY_LOCK_FAILED };

extern const char kBusyLockFile[];  // "doorbusy.fil", in the current folder

// 1 while this run holds the lock it created.
extern int16_t busy_lock_owned;

// Creates the lock; it must not exist yet, so that of two runs starting at once only one wins.
BusyLockResult take_busy_lock();
// Deletes the lock if this run created it; a lock held by another node's run is left alone.
void remove_busy_lock();
// The run that finds the lock taken: the busy notice, 5 seconds, exit code 0.
[[noreturn]] void show_busy_and_leave();
