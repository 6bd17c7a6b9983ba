// DOS files on the host's file system: DOS names (any case, backslashes) mapped onto host
// names, handles from 5 up, sharing modes enforced against this program and every other one, and
// a file's whole contents replaced in one step.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pc/beside_files.h"
#include "pc/dos.h"
#include "pc/dos_files.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/sudden_end.h"
#include "pc/wait.h"

namespace pc {
namespace {

// The sysop's words for DOS's own refusals.
constexpr char kNotAFile[] = "not a file (a FIFO, a device or a socket)";
constexpr char kReadOnly[] = "read-only (no write permission for its owner)";

// A DOS program has 20 handles; 0-4 are its standard devices.
constexpr int kHandles = 20;
constexpr int kFirstFileHandle = 5;

struct OpenFile {
  int fd = -1;
  Access access = Access::read;
  Share share = Share::deny_none;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string beside;  // a file made beside its name, until it is put in place
};

struct FileTable {
  OpenFile files[kHandles];
};

FileTable table;
std::string last_error;
// DOS keeps record locks only with SHARE loaded; without it every lock call is refused.
bool share_loaded = true;

// A failure with the host's reason for it noted.
int failed(int dos_code, const char* reason) {
  last_error = reason;
  return dos_code;
}
int failed_errno(int dos_code, int err) {
  return failed(dos_code, std::strerror(err));
}

// Every DOS service the program calls is a PC entry point and a DOS check for Ctrl-Break.
void enter() {
  safe_point();
  dos_check_break();
}

// A handle closed; a file made beside its name and never put in place goes with it.
void forget(OpenFile& f) {
  if (!f.beside.empty()) unlink(f.beside.c_str());
  ::close(f.fd);
  f = OpenFile{};
}

OpenFile* open_file(uint16_t handle) {
  if (handle < kFirstFileHandle || handle >= kHandles) return nullptr;
  OpenFile& f = table.files[handle];
  return f.fd >= 0 ? &f : nullptr;
}

char fold(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_name(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return i == a.size() && !b[i];
}

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// DOS's read-only attribute is the owner's write permission, and it holds for every program, the
// superuser's included.
bool read_only(const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0;
}

// DOS knows files and folders only. Anything else (a FIFO, a device, a socket) is refused before
// it is opened, so that opening it can neither wait for a writer nor wake a device.
bool is_special(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool is_read_only(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && read_only(st);
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir == ".") return name;
  if (dir == "/") return "/" + name;
  return dir + "/" + name;
}

// The entry of dir whose name equals name but for case; the first in byte order when several
// do, so that the choice does not depend on the directory's order.
bool find_folded(const std::string& dir, const std::string& name, bool want_dir,
                 std::string& found) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    if (!same_name(name, e->d_name)) continue;
    if (any && found <= e->d_name) continue;
    if (want_dir && !is_dir(join(dir, e->d_name))) continue;
    found = e->d_name;
    any = true;
  }
  closedir(d);
  return any;
}

// The host path of a DOS path. Each part is taken as it stands when it exists, otherwise as the
// entry that matches it but for case (a DOS program may have upper-cased the whole path). A last
// part that matches nothing stays as given, for a file about to be created.
int host_path(const char* dos_path, std::string& out) {
  if (!dos_path) return failed_errno(kDosFileNotFound, ENOENT);
  std::string path = dos_path;
  for (char& c : path)
    if (c == '\\') c = '/';
  // One file system stands behind every drive letter.
  if (path.size() >= 2 && path[1] == ':' && fold(path[0]) >= 'A' && fold(path[0]) <= 'Z')
    path.erase(0, 2);
  if (path.empty()) return failed_errno(kDosFileNotFound, ENOENT);

  std::vector<std::string> parts;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  std::string at = path[0] == '/' ? "/" : ".";
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    std::string next = join(at, parts[i]);
    std::string found;
    if (parts[i] != "." && parts[i] != ".." && !exists(next) &&
        find_folded(at, parts[i], !last, found)) {
      next = join(at, found);
    }
    if (!last && !is_dir(next))
      return failed_errno(kDosPathNotFound, exists(next) ? ENOTDIR : ENOENT);
    at = next;
  }
  out = at;
  return kDosOk;
}

int error_code(int err) {
  switch (err) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyFiles;
    case EEXIST:
      return kDosFileExists;
    default:
      return kDosAccessDenied;
  }
}

// DOS's sharing rule as this program's own handles see it: a deny_all handle keeps out every
// other, and a deny_all open is kept out by any. flock gives the same between programs; this
// check also holds where flock does not tell two opens of one program apart.
bool shared_conflict(const struct stat& st, Share share) {
  for (int h = kFirstFileHandle; h < kHandles; ++h) {
    const OpenFile& f = table.files[h];
    if (f.fd < 0 || f.dev != st.st_dev || f.ino != st.st_ino) continue;
    if (share == Share::deny_all || f.share == Share::deny_all) return true;
  }
  return false;
}

int open_handle(const std::string& host, int flags, Access access, Share share, bool truncate,
                uint16_t& handle) {
  int slot = -1;
  for (int h = kFirstFileHandle; h < kHandles && slot < 0; ++h)
    if (table.files[h].fd < 0) slot = h;
  if (slot < 0) return failed(kDosTooManyFiles, "too many files open in the door");

  if (is_special(host)) return failed(kDosAccessDenied, kNotAFile);
  const bool opens_existing = (flags & O_EXCL) == 0;
  if (opens_existing && (flags & O_ACCMODE) != O_RDONLY && is_read_only(host))
    return failed(kDosAccessDenied, kReadOnly);
  // Not waiting either should something other than a file take the name before the open.
  int fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return failed_errno(error_code(errno), errno);
  struct stat st;
  int rc = kDosOk;
  if (fstat(fd, &st) != 0) {
    rc = failed_errno(kDosAccessDenied, errno);
  } else if (S_ISDIR(st.st_mode)) {
    rc = failed_errno(kDosAccessDenied, EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    rc = failed(kDosAccessDenied, kNotAFile);
  } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    rc = failed_errno(kDosAccessDenied, errno);
  } else if (shared_conflict(st, share)) {
    rc = failed(kDosSharingViolation, "in use by the door already");
  } else if (flock(fd, (share == Share::deny_all ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 &&
             errno == EWOULDBLOCK) {
    // Other failures (a file system without locks) leave the open unguarded, not refused.
    rc = failed(kDosSharingViolation, "in use by another program");
  } else if (truncate && ftruncate(fd, 0) != 0) {
    // Emptied only once the lock is held, so a refused create leaves another's file whole.
    rc = failed_errno(kDosAccessDenied, errno);
  }
  if (rc != kDosOk) {
    ::close(fd);
    return rc;
  }
  table.files[slot] = OpenFile{fd, access, share, st.st_dev, st.st_ino};
  handle = static_cast<uint16_t>(slot);
  return kDosOk;
}

int create(const char* path, bool must_be_new, uint16_t& handle) {
  enter();
  std::string host;
  if (int rc = host_path(path, host)) return rc;
  int flags = O_RDWR | O_CREAT | (must_be_new ? O_EXCL : 0);
  return open_handle(host, flags, Access::read_write, Share::deny_none, !must_be_new, handle);
}

// A file's whole contents replaced in one step: the new contents go to a new file beside the
// old one, which is then renamed over it. A file that has more names than one is written where
// it stands instead, as is one in a folder that takes no new file.

constexpr int kMaxLinks = 40;  // as the kernel follows them
constexpr int kMaxTempNames = 100;

// Where the name leads: its last part followed through every symbolic link, so that a file shared
// through links is replaced where they point and they stay links. A link to nothing leads to the
// file it names, which is then made. False for a loop of links.
bool link_target(std::string path, std::string& out) {
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      out = path;
      return true;
    }
    char to[4096];
    ssize_t n = readlink(path.c_str(), to, sizeof to);
    if (n <= 0 || static_cast<size_t>(n) == sizeof to) return false;
    std::string link(to, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
  }
  return false;
}

bool write_all(int fd, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = pwrite(fd, bytes + done, count - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // a full disk included
    done += static_cast<size_t>(n);
  }
  return true;
}

// The folder lets this program make no new file in it, or replace none of its files (a sticky
// folder and a file of another user's).
bool folder_refuses(int err) {
  return err == EACCES || err == EPERM;
}

int write_in_place(int fd, const uint8_t* bytes, uint16_t count) {
  if (write_all(fd, bytes, count) && ftruncate(fd, count) == 0 && fsync(fd) == 0) return kDosOk;
  return failed_errno(kDosAccessDenied, errno);
}

// The new file takes the old one's owner and group where this program may set them (the group
// alone where only that is allowed), then its mode: a change of owner clears the set-id bits.
void keep_owner_and_mode(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    int group_only = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    (void)group_only;  // refused too: the file keeps this program's group
  }
  int mode = fchmod(fd, old.st_mode & 07777);
  (void)mode;  // a file of this program's own always takes it
}

// A file of a name nobody uses yet beside target: made for writing, the errno when it cannot be.
int make_beside(const std::string& target, bool private_mode, std::string& name, int& fd) {
  remove_leftovers_beside(target);
  for (int n = 0; n < kMaxTempNames; ++n) {
    name = beside_name(target, n);
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                private_mode ? 0600 : 0666);
    if (fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

int dos_open(const char* path, Access access, Share share, uint16_t& handle) {
  enter();
  std::string host;
  if (int rc = host_path(path, host)) return rc;
  int flags = access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
  return open_handle(host, flags, access, share, false, handle);
}

// DOS creates a file open for reading and writing.
int dos_create(const char* path, uint16_t& handle) {
  return create(path, false, handle);
}
int dos_create_new(const char* path, uint16_t& handle) {
  return create(path, true, handle);
}

int dos_create_beside(const char* path, uint16_t& handle) {
  enter();
  std::string host;
  if (int rc = host_path(path, host)) return rc;
  remove_leftovers_beside(host);
  for (int n = 0; n < kMaxTempNames; ++n) {
    const std::string name = beside_name(host, n);
    const int rc = open_handle(name, O_RDWR | O_CREAT | O_EXCL, Access::read_write,
                               Share::deny_none, false, handle);
    if (rc == kDosOk) table.files[handle].beside = name;
    if (rc != kDosFileExists) return rc;
  }
  return failed_errno(kDosFileExists, EEXIST);
}

int dos_put_in_place(uint16_t handle, const char* path, bool replace) {
  enter();
  OpenFile* f = open_file(handle);
  if (!f || f->beside.empty()) return kDosInvalidHandle;
  std::string host;
  if (int rc = host_path(path, host)) return rc;
  // On the disk before it has its name, so that a crash cannot leave it there empty.
  if (fsync(f->fd) != 0) return failed_errno(kDosAccessDenied, errno);
  int placed = 0;
  if (replace) {
    placed = ::rename(f->beside.c_str(), host.c_str());
  } else {
    placed = renameat2(AT_FDCWD, f->beside.c_str(), AT_FDCWD, host.c_str(), RENAME_NOREPLACE);
    // A file system that cannot refuse to replace: a second name, which only one can make.
    if (placed != 0 && (errno == EINVAL || errno == ENOSYS)) {
      placed = ::link(f->beside.c_str(), host.c_str());
      if (placed == 0) unlink(f->beside.c_str());
    }
  }
  if (placed != 0) return failed_errno(error_code(errno), errno);
  f->beside.clear();
  return kDosOk;
}

int dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t& got) {
  enter();
  got = 0;
  OpenFile* f = open_file(handle);
  if (!f) return kDosInvalidHandle;
  if (f->access == Access::write) return kDosAccessDenied;
  auto* p = static_cast<uint8_t*>(buffer);
  while (got < count) {
    ssize_t n = ::read(f->fd, p + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed_errno(kDosAccessDenied, errno);
    if (n == 0) break;
    got = static_cast<uint16_t>(got + n);
  }
  return kDosOk;
}

int dos_file_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& written) {
  written = 0;
  OpenFile* f = open_file(handle);
  if (!f) return kDosInvalidHandle;
  if (f->access == Access::read) return kDosAccessDenied;
  if (count == 0) {
    off_t at = lseek(f->fd, 0, SEEK_CUR);
    return at >= 0 && ftruncate(f->fd, at) == 0 ? kDosOk : kDosAccessDenied;
  }
  if (!buffer) return kDosAccessDenied;
  auto* p = static_cast<const uint8_t*>(buffer);
  while (written < count) {
    ssize_t n = ::write(f->fd, p + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    // A full disk is no error to DOS: the count written tells the program, and the reason is
    // kept for the sysop.
    if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
      failed_errno(kDosOk, errno);
      break;
    }
    if (n < 0) return failed_errno(kDosAccessDenied, errno);
    written = static_cast<uint16_t>(written + n);
  }
  return kDosOk;
}

int dos_seek(uint16_t handle, int32_t offset, Seek from, int32_t& position) {
  enter();
  OpenFile* f = open_file(handle);
  if (!f) return kDosInvalidHandle;
  int64_t base = 0;
  if (from == Seek::current) {
    base = lseek(f->fd, 0, SEEK_CUR);
  } else if (from == Seek::end) {
    struct stat st;
    base = fstat(f->fd, &st) == 0 ? st.st_size : -1;
  }
  if (base < 0) return kDosAccessDenied;
  int64_t target = base + offset;
  // DOS would take a position before the start and fail the next read or write; refusing the
  // seek keeps the file pointer where it was instead.
  if (target < 0 || target > INT32_MAX) return kDosSeekError;
  if (lseek(f->fd, static_cast<off_t>(target), SEEK_SET) < 0) return kDosSeekError;
  position = static_cast<int32_t>(target);
  return kDosOk;
}

int dos_close(uint16_t handle) {
  enter();
  OpenFile* f = open_file(handle);
  if (!f) return kDosInvalidHandle;
  sudden_end_handle_closed(handle);
  forget(*f);
  return kDosOk;
}

int dos_delete(const char* path) {
  enter();
  std::string host;
  if (int rc = host_path(path, host)) return rc;
  if (is_dir(host)) return failed_errno(kDosAccessDenied, EISDIR);
  struct stat st {};
  if (lstat(host.c_str(), &st) == 0) sudden_end_file_gone(st.st_dev, st.st_ino);
  return unlink(host.c_str()) == 0 ? kDosOk : failed_errno(error_code(errno), errno);
}

// Open file description locks: held per handle, so that closing another handle of the same file
// keeps them, and they conflict between two handles of this program as between two programs.
int dos_lock(uint16_t handle, uint32_t offset, uint32_t length) {
  enter();
  OpenFile* f = open_file(handle);
  if (!f) return kDosInvalidHandle;
  if (!share_loaded) return failed(kDosInvalidFunction, "no record locks without SHARE");
  if (f->access == Access::read) return failed(kDosAccessDenied, "open for reading only");
  struct flock region = {};
  region.l_type = F_WRLCK;
  region.l_whence = SEEK_SET;
  region.l_start = static_cast<off_t>(offset);
  region.l_len = static_cast<off_t>(length);
  if (fcntl(f->fd, F_OFD_SETLK, &region) != 0) {
    if (errno == EAGAIN || errno == EACCES) return failed(kDosLockViolation, "locked by a program");
    return failed_errno(kDosInvalidFunction, errno);  // a file system that keeps no locks
  }
  struct stat st;
  if (fstat(f->fd, &st) != 0 || st.st_nlink == 0)
    return failed(kDosFileNotFound, "deleted since it was opened");
  return kDosOk;
}

int dos_open_locked(const char* path, Access access, uint16_t& handle) {
  enter();
  std::string host, target;
  if (int rc = host_path(path, host)) return rc;
  // Opened where its links lead, so that a file made here is made where they point.
  if (!link_target(host, target)) return failed_errno(kDosPathNotFound, ELOOP);
  const bool update = access != Access::read;
  const int flags = update ? O_RDWR | O_CREAT : O_RDONLY;
  const int64_t give_up = now_us() + int64_t{kDosLockWaitMs} * 1000;
  uint32_t pause_ms = 1;
  for (;;) {
    if (int rc = open_handle(target, flags, access, Share::deny_none, false, handle)) return rc;
    OpenFile& f = table.files[handle];
    struct flock whole = {};
    whole.l_type = update ? F_WRLCK : F_RDLCK;
    whole.l_whence = SEEK_SET;  // from the first byte to any end the file will ever have
    if (!share_loaded) return kDosOk;
    while (fcntl(f.fd, F_OFD_SETLK, &whole) != 0) {
      if (errno != EAGAIN && errno != EACCES) return kDosOk;  // no locks here: the best there is
      if (now_us() >= give_up) {
        ::close(f.fd);
        f = OpenFile{};
        return failed(kDosLockViolation, "still locked by another program after 10 seconds");
      }
      // Another program holds it for a few milliseconds at most: short waits, on the PC's clock.
      delay_ms(pause_ms);
      if (pause_ms < 16) pause_ms *= 2;
    }
    // The lock is on the file this handle opened: it must still be the one the name leads to,
    // not one an update has put a new file in the place of meanwhile.
    struct stat named;
    struct stat held;
    if (fstat(f.fd, &held) == 0 && held.st_nlink > 0 && stat(target.c_str(), &named) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      return kDosOk;
    ::close(f.fd);
    f = OpenFile{};
  }
}

int dos_get_attributes(const char* path, uint8_t& attributes) {
  enter();
  std::string host;
  if (int rc = host_path(path, host)) return rc;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return failed_errno(error_code(errno), errno);
  if (S_ISLNK(st.st_mode)) {
    attributes = kDosLink;
  } else if (S_ISDIR(st.st_mode)) {
    attributes = kDosDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attributes = read_only(st) ? kDosReadOnly : 0;
  } else {
    return failed(kDosAccessDenied, kNotAFile);
  }
  return kDosOk;
}

int dos_rename(const char* from, const char* to) {
  enter();
  std::string old_host, new_host;
  if (int rc = host_path(from, old_host)) return rc;
  if (int rc = host_path(to, new_host)) return rc;
  if (!exists(old_host)) return kDosFileNotFound;
  // The target is replaced in one step: a reader sees the old file or the new one, never none.
  return ::rename(old_host.c_str(), new_host.c_str()) == 0 ? kDosOk : error_code(errno);
}

int dos_true_name(const char* path, std::string& out) {
  enter();
  std::string host;
  if (int rc = host_path(path, host)) return rc;
  if (!link_target(host, out)) return failed_errno(kDosPathNotFound, ELOOP);
  return kDosOk;
}

int dos_replace_file(const char* path, const void* bytes, uint16_t count) {
  enter();
  std::string host, target;
  if (int rc = host_path(path, host)) return rc;
  if (!link_target(host, target)) return failed_errno(kDosPathNotFound, ELOOP);
  const auto* data = static_cast<const uint8_t*>(bytes);

  struct stat old;
  const bool had_old = stat(target.c_str(), &old) == 0;
  if (!had_old && errno != ENOENT) return failed_errno(error_code(errno), errno);
  // An old file must be one this program may write, whichever way it is replaced.
  int in_place = -1;
  if (had_old) {
    if (S_ISDIR(old.st_mode)) return failed_errno(kDosAccessDenied, EISDIR);
    if (!S_ISREG(old.st_mode)) return failed(kDosAccessDenied, kNotAFile);
    if (read_only(old)) return failed(kDosAccessDenied, kReadOnly);
    in_place = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in_place < 0) return failed_errno(error_code(errno), errno);
  }

  // A file under several names (hard links) stays one file: a new one would part them.
  if (had_old && old.st_nlink > 1) {
    int rc = write_in_place(in_place, data, count);
    ::close(in_place);
    return rc;
  }

  int rc = kDosOk;
  std::string temp;
  int fd = -1;
  int err = make_beside(target, had_old, temp, fd);
  if (err == 0) {
    if (had_old) keep_owner_and_mode(fd, old);
    // On the disk before the rename, so that a crash cannot leave an empty file in its place.
    bool written = write_all(fd, data, count) && fsync(fd) == 0;
    const int write_err = errno;
    if (::close(fd) != 0) written = false;
    if (!written) {
      unlink(temp.c_str());
      rc = failed_errno(kDosAccessDenied, write_err);
    } else if (::rename(temp.c_str(), target.c_str()) != 0) {
      err = errno;
      unlink(temp.c_str());
    }
  }
  if (err != 0) {
    if (in_place >= 0 && folder_refuses(err))
      rc = write_in_place(in_place, data, count);
    else
      rc = failed_errno(err == ENOENT ? kDosPathNotFound : error_code(err), err);
  }
  if (in_place >= 0) ::close(in_place);
  return rc;
}

const char* dos_last_error_text() {
  return last_error.c_str();
}

std::string dos_current_directory() {
  std::vector<char> name(256);
  while (getcwd(name.data(), name.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    name.resize(name.size() * 2);
  }
  return name.data();
}

void dos_share_load(bool loaded) {
  share_loaded = loaded;
}

void dos_close_all() {
  for (int handle = 0; handle < kHandles; ++handle) {
    OpenFile& f = table.files[handle];
    if (f.fd >= 0) {
      sudden_end_handle_closed(static_cast<uint16_t>(handle));
      forget(f);
    }
    f = OpenFile{};
  }
}

int dos_host_fd(uint16_t handle) {
  OpenFile* f = open_file(handle);
  return f ? f->fd : -1;
}

int dos_host_path(const char* dos_path, std::string& out) {
  return host_path(dos_path, out);
}

}  // namespace pc
