/*
 * Holds two small fixed tables, images to write back and files to remove, which requests fill and
 * sudden_end_carry_out works through, images first. Handles and DOS paths are turned into
 * descriptors and host paths when the request is made, so carrying it out needs no lookup. A
 * request that finds its table full is dropped.
 */
#include "pc/sudden_end.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "pc/dos_files.h"

namespace pc {
namespace {

constexpr int kImages = 2;
constexpr int kRemovals = 4;
constexpr size_t kPathBytes = 4096;

struct Image {
  volatile sig_atomic_t handle = -1;  // -1: free
  int fd = -1;
  const void* bytes = nullptr;
  size_t n = 0;
};

struct Removal {
  volatile sig_atomic_t used = 0;
  char path[kPathBytes] = {};
  dev_t dev = 0;
  ino_t ino = 0;
};

Image images[kImages];
Removal removals[kRemovals];

// pwrite takes its own offset, so the file position does not matter; a short write goes on from
// done, and an error ends the image there.
void write_image(const Image& image) {
  const auto* bytes = static_cast<const char*>(image.bytes);
  size_t done = 0;
  while (done < image.n) {
    ssize_t w = pwrite(image.fd, bytes + done, image.n - done, static_cast<off_t>(done));
    if (w <= 0) return;
    done += static_cast<size_t>(w);
  }
}

// lstat, like unlink, acts on a symbolic link itself, not on its target.
void remove_if_same(const Removal& r) {
  struct stat st {};
  if (lstat(r.path, &st) == 0 && st.st_dev == r.dev && st.st_ino == r.ino) unlink(r.path);
}

}  // namespace

void sudden_end_write_back(uint16_t handle, const void* image, size_t n) {
  int fd = dos_host_fd(handle);
  if (fd < 0) return;
  // A handle keeps one slot: a second request replaces the first.
  sudden_end_handle_closed(handle);
  for (Image& slot : images) {
    if (slot.handle >= 0) continue;
    slot.fd = fd;
    slot.bytes = image;
    slot.n = n;
    slot.handle = handle;  // last: the handler sees a slot only once it is whole
    return;
  }
}

void sudden_end_remove(const char* path) {
  std::string host;
  struct stat st {};
  // A host path of 4095 bytes still fits, with the terminator that copy does not add.
  if (dos_host_path(path, host) != 0 || host.size() >= kPathBytes || lstat(host.c_str(), &st) != 0)
    return;
  // Asking twice for the same file must not take two slots.
  sudden_end_file_gone(st.st_dev, st.st_ino);
  for (Removal& slot : removals) {
    if (slot.used) continue;
    host.copy(slot.path, host.size());
    slot.path[host.size()] = '\0';
    slot.dev = st.st_dev;
    slot.ino = st.st_ino;
    slot.used = 1;
    return;
  }
}

void sudden_end_handle_closed(uint16_t handle) {
  for (Image& slot : images)
    if (slot.handle == handle) slot.handle = -1;
}

void sudden_end_file_gone(uint64_t dev, uint64_t ino) {
  for (Removal& slot : removals)
    if (slot.used && slot.dev == dev && slot.ino == ino) slot.used = 0;
}

void sudden_end_carry_out() {
  for (Image& slot : images) {
    if (slot.handle < 0) continue;
    write_image(slot);
    slot.handle = -1;
  }
  for (Removal& slot : removals) {
    if (!slot.used) continue;
    remove_if_same(slot);
    slot.used = 0;
  }
}

// Forgets the requests without carrying them out.
void sudden_end_reset() {
  for (Image& slot : images) slot.handle = -1;
  for (Removal& slot : removals) slot.used = 0;
}

}  // namespace pc
