// A file's whole contents replaced in one step: the new contents are written to a new file beside
// the old one, which is then renamed over it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pc/dos.h"
#include "pc/dos_files.h"

namespace pc {
namespace {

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
  return dos_failed_errno(kDosAccessDenied, errno);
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
  for (int n = 0; n < kMaxTempNames; ++n) {
    name = target + "." + std::to_string(getpid()) + "." + std::to_string(n) + ".new";
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                private_mode ? 0600 : 0666);
    if (fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

int dos_replace_file(const char* path, const void* bytes, uint16_t count) {
  dos_enter();
  std::string host, target;
  if (int rc = dos_host_path(path, host)) return rc;
  if (!link_target(host, target)) return dos_failed_errno(kDosPathNotFound, ELOOP);
  const auto* data = static_cast<const uint8_t*>(bytes);

  struct stat old;
  const bool had_old = stat(target.c_str(), &old) == 0;
  if (!had_old && errno != ENOENT) return dos_failed_errno(dos_error_code(errno), errno);
  // An old file must be one this program may write, whichever way it is replaced.
  int in_place = -1;
  if (had_old) {
    if (S_ISDIR(old.st_mode)) return dos_failed_errno(kDosAccessDenied, EISDIR);
    if (!S_ISREG(old.st_mode)) return dos_failed(kDosAccessDenied, kDosNotAFile);
    if (dos_read_only(old)) return dos_failed(kDosAccessDenied, kDosReadOnlyText);
    in_place = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in_place < 0) return dos_failed_errno(dos_error_code(errno), errno);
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
      rc = dos_failed_errno(kDosAccessDenied, write_err);
    } else if (::rename(temp.c_str(), target.c_str()) != 0) {
      err = errno;
      unlink(temp.c_str());
    }
  }
  if (err != 0) {
    if (in_place >= 0 && folder_refuses(err))
      rc = write_in_place(in_place, data, count);
    else
      rc = dos_failed_errno(err == ENOENT ? kDosPathNotFound : dos_error_code(err), err);
  }
  if (in_place >= 0) ::close(in_place);
  return rc;
}

}  // namespace pc
