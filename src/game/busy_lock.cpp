#include "game/busy_lock.h"

#include "game/game_io.h"
#include "game/run_control.h"
#include "pc/dos.h"
#include "pc/sudden_end.h"
#include "term/output.h"

int16_t busy_lock_owned = 0;

namespace {

constexpr char kBusyLockFile[] = "doorbusy.fil";

}  // namespace

BusyLockResult take_busy_lock() {
  // One exclusive create is both the test and the taking: two nodes starting in the same instant
  // cannot both see the lock free.
  uint16_t handle;
  int rc = pc::dos_create_new(kBusyLockFile, handle);
  if (rc == pc::kDosOk) {
    pc::dos_close(handle);
    busy_lock_owned = 1;
    // A run cut off before its end still lets the next caller in.
    pc::sudden_end_remove(kBusyLockFile);
    return BUSY_LOCK_TAKEN;
  }
  // Only a lock that is a file means another player; a folder, a link to nothing or anything else
  // of that name blocks the lock without being one, and the sysop is told.
  uint8_t attributes = 0;
  if (rc == pc::kDosFileExists && pc::dos_get_attributes(kBusyLockFile, attributes) == pc::kDosOk &&
      (attributes & pc::kDosDirectory) == 0)
    return BUSY_LOCK_IN_USE;
  return BUSY_LOCK_FAILED;
}

void remove_busy_lock() {
  if (busy_lock_owned != 1) return;
  pc::dos_delete(kBusyLockFile);
  busy_lock_owned = 0;
}

void show_busy_and_leave() {
  door_clear_screen();
  door_goto_xy(12, 16);
  door_puts("This door is currently in use by another player!");
  door_goto_xy(13, 28);
  door_puts("Please try again later!");
  door_goto_xy(24, 80);
  pause_seconds(5);
  door_clear_screen();
  end_program(0);
}
