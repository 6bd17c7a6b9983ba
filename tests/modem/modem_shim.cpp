// Preloaded into a program under test: answers the modem-line ioctls (TIOCMGET, TIOCMSET,
// TIOCMBIS, TIOCMBIC, TIOCMIWAIT) on the one pseudo-terminal the test names, from the record the
// test drives, so the program's real modem-line calls run as they would on a serial port. Every
// other ioctl, and every one on any other descriptor, goes to the system.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "modem_lines.h"

namespace {

using test_modem::ModemLines;

using IoctlFunction = int (*)(int, unsigned long, ...);

IoctlFunction system_ioctl() {
  static IoctlFunction next = reinterpret_cast<IoctlFunction>(dlsym(RTLD_NEXT, "ioctl"));
  return next;
}

bool is_modem_request(unsigned long request) {
  return request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS ||
         request == TIOCMBIC || request == TIOCMIWAIT;
}

// The record, mapped on first use; null when the test named no modem.
ModemLines* lines() {
  static ModemLines* mapped = [] () -> ModemLines* {
    const char* file = getenv(test_modem::kLinesVariable);
    if (file == nullptr) return nullptr;
    int fd = open(file, O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    void* p = mmap(nullptr, sizeof(ModemLines), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<ModemLines*>(p);
  }();
  return mapped;
}

bool is_the_modem(int fd) {
  const char* device = getenv(test_modem::kDeviceVariable);
  struct stat named {}, opened {};
  return device != nullptr && stat(device, &named) == 0 && fstat(fd, &opened) == 0 &&
         S_ISCHR(opened.st_mode) && opened.st_rdev == named.st_rdev;
}

void drive(ModemLines& m, int outputs) {
  outputs &= test_modem::kOutputLines;
  if (outputs == m.outputs.load()) return;
  m.outputs.store(outputs);
  int n = m.changes.load();
  if (n >= test_modem::kHistory) return;
  m.history[n].store(outputs);
  m.changes.store(n + 1);
}

// Until one of the lines in mask changes, as the driver's wait does.
void wait_for_change(const ModemLines& m, int mask) {
  const int before = m.inputs.load();
  const timespec step{0, 1'000'000};
  while (((m.inputs.load() ^ before) & mask & test_modem::kInputLines) == 0) nanosleep(&step, nullptr);
}

int answer(ModemLines& m, unsigned long request, void* arg) {
  if (request == TIOCMIWAIT) {
    wait_for_change(m, static_cast<int>(reinterpret_cast<long>(arg)));
    return 0;
  }
  int* bits = static_cast<int*>(arg);
  switch (request) {
    case TIOCMGET:
      *bits = m.inputs.load() | m.outputs.load();
      break;
    case TIOCMSET:
      drive(m, *bits);
      break;
    case TIOCMBIS:
      drive(m, m.outputs.load() | *bits);
      break;
    case TIOCMBIC:
      drive(m, m.outputs.load() & ~*bits);
      break;
  }
  return 0;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (is_modem_request(request) && is_the_modem(fd)) {
    if (ModemLines* m = lines()) return answer(*m, request, arg);
  }
  return system_ioctl()(fd, request, arg);
}
