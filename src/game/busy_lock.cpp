#include "game/busy_lock.h"

#include <cstring>
#include <string>

#include "game/exit_cause.h"
#include "game/game_io.h"
#include "game/run_control.h"
#include "pc/dos.h"
#include "pc/sudden_end.h"
#include "state/door_state.h"
#include "term/output.h"

const char kBusyLockFile[] = "doorbusy.fil";
int16_t busy_lock_owned = 0;

namespace {

constexpr char kSignature[] = "ZIDIVOZO busy lock";
// The record lock is on a byte past any record, so that where locks keep readers out (DOS's) a
// node can still read who holds the lock.
constexpr uint32_t kLockedByte = 0x7FFFFFFF;
constexpr uint16_t kMostRecordBytes = 1024;
// A lock deleted by its run between this run's looks is looked for again, a few times.
constexpr int kTries = 3;

uint16_t lock_handle = 0;

// Who holds a lock, as its record says.
struct Holder {
  std::string host, boot, process, node, started;
};

std::string trimmed(const char* text) {
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

std::string record_of_this_run() {
  const DoorState& d = door_state;
  std::string node = trimmed(d.node_text);
  return std::string(kSignature) + "\r\nhost " + pc::dos_machine_name() + "\r\nboot " +
         pc::dos_boot_id() + "\r\nprocess " + std::to_string(pc::dos_process_id()) +
         "\r\nnode " + (node.empty() ? "-" : node) + "\r\nstarted " + d.date_text + " " +
         d.start_time_text + "\r\n";
}

// False when the text is no record of this door's (empty, another program's, cut short).
bool parse_record(const std::string& text, Holder& h) {
  std::string lines[6];
  size_t at = 0;
  for (std::string& line : lines) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
  }
  if (lines[0] != kSignature) return false;
  const char* names[] = {"host ", "boot ", "process ", "node ", "started "};
  std::string* fields[] = {&h.host, &h.boot, &h.process, &h.node, &h.started};
  for (int i = 0; i < 5; ++i) {
    const std::string& line = lines[i + 1];
    const size_t n = std::strlen(names[i]);
    if (line.compare(0, n, names[i]) != 0) return false;
    *fields[i] = line.substr(n);
  }
  return !h.host.empty() && !h.process.empty();
}

bool read_record(uint16_t handle, Holder& h) {
  char bytes[kMostRecordBytes];
  uint16_t got = 0;
  if (pc::dos_read(handle, bytes, sizeof bytes, got) != pc::kDosOk) return false;
  return parse_record(std::string(bytes, got), h);
}

// This run's record in the place of whatever the file held, and the lock held: the run now
// holds it.
void hold(uint16_t handle) {
  const std::string record = record_of_this_run();
  int32_t position = 0;
  uint16_t written = 0;
  pc::dos_seek(handle, 0, pc::Seek::start, position);
  pc::dos_write(handle, record.data(), static_cast<uint16_t>(record.size()), written);
  pc::dos_write(handle, nullptr, 0, written);  // the file ends with the record
  lock_handle = handle;
  busy_lock_owned = 1;
  // A run cut off before its end still lets the next caller in.
  pc::sudden_end_remove(kBusyLockFile);
}

enum class Found { in_use, taken, gone };

// The lock exists: taken over when the run that holds it is gone from this machine.
Found take_over_if_gone() {
  uint16_t handle = 0;
  const int opened =
      pc::dos_open(kBusyLockFile, pc::Access::read_write, pc::Share::deny_none, handle);
  if (opened == pc::kDosFileNotFound) return Found::gone;  // its run has just removed it
  if (opened != pc::kDosOk) return Found::in_use;          // nobody can tell: it keeps its meaning
  Holder was;
  if (!read_record(handle, was) || was.host != pc::dos_machine_name()) {
    pc::dos_close(handle);
    return Found::in_use;
  }
  const int rc = pc::dos_lock(handle, kLockedByte, 1);
  if (rc == pc::kDosFileNotFound) {  // its run has just removed it
    pc::dos_close(handle);
    return Found::gone;
  }
  // A live run holds the record lock; where the file system keeps no locks, only a run of an
  // earlier boot is surely gone.
  const bool gone =
      rc == pc::kDosOk || (rc == pc::kDosInvalidFunction && was.boot != pc::dos_boot_id());
  if (!gone) {
    pc::dos_close(handle);
    return Found::in_use;
  }
  hold(handle);
  note_for_sysop(std::string(kBusyLockFile) + ": taken over from a run that is gone (node " +
                 was.node + ", process " + was.process + " on " + was.host + ", started " +
                 was.started + ")");
  return Found::taken;
}

}  // namespace

BusyLockResult take_busy_lock() {
  for (int i = 0; i < kTries; ++i) {
    // One exclusive create is both the test and the taking: two nodes starting in the same
    // instant cannot both see the lock free.
    uint16_t handle;
    int rc = pc::dos_create_new(kBusyLockFile, handle);
    if (rc == pc::kDosOk) {
      // Where the file system keeps no locks the exclusive create still guards it.
      pc::dos_lock(handle, kLockedByte, 1);
      hold(handle);
      return BUSY_LOCK_TAKEN;
    }
    // Only a lock that is a file means another player; a folder, a link to nothing or anything
    // else of that name blocks the lock without being one, and the sysop is told.
    uint8_t attributes = 0;
    if (rc != pc::kDosFileExists ||
        pc::dos_get_attributes(kBusyLockFile, attributes) != pc::kDosOk ||
        (attributes & pc::kDosDirectory) != 0)
      return BUSY_LOCK_FAILED;
    switch (take_over_if_gone()) {
      case Found::in_use:
        return BUSY_LOCK_IN_USE;
      case Found::taken:
        return BUSY_LOCK_TAKEN;
      case Found::gone:
        break;
    }
  }
  return BUSY_LOCK_IN_USE;
}

void remove_busy_lock() {
  if (busy_lock_owned != 1) return;
  // Deleted while its record lock is held, so that no other node can take the file over as one
  // left behind between the two.
  if (pc::dos_delete(kBusyLockFile) != pc::kDosOk)
    note_busy_lock_kept(kBusyLockFile, pc::dos_last_error_text());
  pc::dos_close(lock_handle);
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
  note_busy();
  end_program(0);
}
