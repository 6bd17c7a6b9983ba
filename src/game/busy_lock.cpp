#include "game/busy_lock.h"

#include <cstring>
#include <string>

#include "game/exit_cause.h"
#include "game/run_events.h"
#include "pc/dos.h"
#include "pc/sudden_end.h"
#include "state/door_state.h"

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
  std::string node = trimmed(d.node_whole_text);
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

// What the file holds, as far as a record can reach.
std::string read_text(uint16_t handle) {
  char bytes[kMostRecordBytes];
  uint16_t got = 0;
  if (pc::dos_read(handle, bytes, sizeof bytes, got) != pc::kDosOk) return "";
  return std::string(bytes, got);
}

// This run's record written whole beside the lock's name and locked there, then put in place, so
// that no run ever finds this run's lock empty, cut short or unlocked: as the lock (replace
// false: only where none is, so that of two runs starting at once one wins), or in the place of
// the lock of a run that is gone (replace true). The DOS result; the run holds the lock on 0.
int place_lock(bool replace) {
  const std::string record = record_of_this_run();
  uint16_t handle = 0;
  int rc = pc::dos_create_beside(kBusyLockFile, handle);
  if (rc != pc::kDosOk) return rc;
  const auto size = static_cast<uint16_t>(record.size());
  uint16_t written = 0;
  rc = pc::dos_write(handle, record.data(), size, written);
  if (rc == pc::kDosOk && written != size) rc = pc::kDosAccessDenied;  // a full disk, its reason kept
  if (rc == pc::kDosOk) {
    // Where the file system keeps no locks, the placing alone still guards it.
    pc::dos_lock(handle, kLockedByte, 1);
    rc = pc::dos_put_in_place(handle, kBusyLockFile, replace);
  }
  if (rc != pc::kDosOk) {
    pc::dos_close(handle);  // and the record beside the name goes with it
    return rc;
  }
  lock_handle = handle;
  busy_lock_owned = 1;
  // A run cut off before its end still lets the next caller in.
  pc::sudden_end_remove(kBusyLockFile);
  return pc::kDosOk;
}

// Why the lock could not be made, when the DOS reason would not say it.
std::string failure_reason;

// A lock this run leaves alone though it may be nobody's, named for the sysop with what it holds.
void note_kept(const std::string& what, const char* until = "it is deleted") {
  note_for_sysop(door_file_named(kBusyLockFile) + ": not taken over: " + what +
                 "; the door stays in use until " + until);
}

// The first line of what a file holds, as it can be shown: other bytes as '?', cut at 40.
std::string shown_start(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\r' || c == '\n' || shown.size() == 40) break;
    shown += c >= ' ' && c < 127 ? c : '?';
  }
  return shown;
}

enum class Found { in_use, taken, gone, failed };

// The lock exists: taken over when the run that holds it is gone from this machine.
Found take_over_if_gone() {
  uint16_t handle = 0;
  const int opened =
      pc::dos_open(kBusyLockFile, pc::Access::read_write, pc::Share::deny_none, handle);
  if (opened == pc::kDosFileNotFound) return Found::gone;  // its run has just removed it
  if (opened != pc::kDosOk) {                              // nobody can tell: it keeps its meaning
    note_kept(std::string("it cannot be opened (") + pc::dos_last_error_text() + ")");
    return Found::in_use;
  }
  const std::string text = read_text(handle);
  Holder was;
  if (!parse_record(text, was)) {
    pc::dos_close(handle);
    if (text.empty())
      note_kept("it is empty, as a sysop makes one to close the door");
    else
      note_kept("it holds no record of this door's (\"" + shown_start(text) + "\", " +
                std::to_string(text.size()) + " bytes)");
    return Found::in_use;
  }
  const std::string holder = "node " + was.node + ", process " + was.process + " on " + was.host +
                             ", started " + was.started;
  if (was.host != pc::dos_machine_name()) {
    pc::dos_close(handle);
    note_kept("it is held by a run on another machine (" + holder + ")",
              "that run ends or it is deleted");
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
  // Replaced while the old one's record lock is still held, so that no other run takes it over
  // meanwhile; one that opened the old one finds it gone.
  const int placed = place_lock(true);
  pc::dos_close(handle);
  if (placed != pc::kDosOk) return Found::failed;
  note_for_sysop(std::string(kBusyLockFile) + ": taken over from a run that is gone (" + holder +
                 ")");
  return Found::taken;
}

}  // namespace

BusyLockResult take_busy_lock() {
  failure_reason.clear();
  for (int i = 0; i < kTries; ++i) {
    const int rc = place_lock(false);
    if (rc == pc::kDosOk) return BUSY_LOCK_TAKEN;
    if (rc != pc::kDosFileExists) return BUSY_LOCK_FAILED;
    // Only a lock that is a file means another player, and only one that is its own file is
    // ever written: a link is a lock in use, whatever it leads to. A folder or anything else of
    // that name keeps the lock from being made, and the sysop is told.
    uint8_t attributes = 0;
    const int found = pc::dos_get_attributes(kBusyLockFile, attributes);
    if (found == pc::kDosFileNotFound) continue;  // its run has just removed it
    if (found != pc::kDosOk) return BUSY_LOCK_FAILED;
    if ((attributes & pc::kDosLink) != 0) {
      note_kept("it is a symbolic link, which is never written through");
      return BUSY_LOCK_IN_USE;
    }
    if ((attributes & pc::kDosDirectory) != 0) {
      failure_reason = "a folder of that name is in the way";
      return BUSY_LOCK_FAILED;
    }
    switch (take_over_if_gone()) {
      case Found::in_use:
        return BUSY_LOCK_IN_USE;
      case Found::taken:
        return BUSY_LOCK_TAKEN;
      case Found::failed:
        return BUSY_LOCK_FAILED;
      case Found::gone:
        break;
    }
  }
  return BUSY_LOCK_IN_USE;
}

std::string busy_lock_failure_text() {
  return std::string("cannot create ") + door_file_named(kBusyLockFile) + ": " +
         (failure_reason.empty() ? pc::dos_last_error_text() : failure_reason.c_str());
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
