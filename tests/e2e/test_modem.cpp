/*
 * Plays the modem's part on the master side of a pseudo-terminal and keeps the modem lines in a
 * file mapped as shared memory. The door gets the terminal's name and the file's name through
 * environment(), so both sides work on the same record. Bytes from the door go through drain()
 * into the raw text and the emulated screen; send() and modem_wait() call it too, to keep output
 * moving.
 */
#include "test_modem.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

namespace e2e {

TestModem::TestModem(const std::string& dir) {
  pty_screen_reset(screen, 25, 80);
  screen.clear_homes = true;
  if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
  // Without O_NONBLOCK drain() would hang once the door had nothing more to say, and send() could
  // never take its turn at reading.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  device_ = ttyname(slave_);
  lines_file_ = dir + "/modem.lines";
  int fd = open(lines_file_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // An early return leaves lines_ null, which ready() reports; the destructor closes whatever was
  // opened.
  if (fd < 0) return;
  void* p = MAP_FAILED;
  if (ftruncate(fd, sizeof(test_modem::ModemLines)) == 0)
    p = mmap(nullptr, sizeof(test_modem::ModemLines), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) return;
  lines_ = static_cast<test_modem::ModemLines*>(p);  // the file starts zeroed
  lines_->inputs.store(TIOCM_CAR | TIOCM_CTS | TIOCM_DSR);
  lines_->outputs.store(TIOCM_DTR | TIOCM_RTS);
}

TestModem::~TestModem() {
  if (lines_) munmap(lines_, sizeof(test_modem::ModemLines));
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

std::vector<std::string> TestModem::environment() const {
  // A sanitized door checks that its runtime comes first among the libraries; the shim does.
  const char* asan = getenv("ASAN_OPTIONS");
  // Options already set stay in front, parted by a colon: "a=1" becomes
  // "a=1:verify_asan_link_order=0".
  std::string asan_options = asan && *asan ? std::string(asan) + ":" : "";
  return {std::string("LD_PRELOAD=") + ZIDIVOZO_TEST_MODEM,
          std::string(test_modem::kDeviceVariable) + "=" + device_,
          std::string(test_modem::kLinesVariable) + "=" + lines_file_,
          "ASAN_OPTIONS=" + asan_options + "verify_asan_link_order=0"};
}

void TestModem::set_line(int line, bool on) {
  if (on) {
    lines_->inputs.fetch_or(line);
  } else {
    lines_->inputs.fetch_and(~line);
  }
}

std::vector<int> TestModem::history() const {
  std::vector<int> h;
  // The count is read once, so a change the door makes during the copy waits for the next call.
  int n = lines_->changes.load();
  for (int i = 0; i < n; ++i) h.push_back(lines_->history[i].load());
  return h;
}

void TestModem::send(const std::string& bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
    if (n > 0) {
      off += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    } else {
      // The terminal takes no more for now. A door stuck writing its own output would not read, so
      // empty that first.
      drain();
      poll(nullptr, 0, 5);
    }
  }
}

void TestModem::drain() {
  char buf[4096];
  ssize_t n;
  while ((n = read(master_, buf, sizeof buf)) > 0) {
    std::string bytes(buf, static_cast<size_t>(n));
    received += bytes;
    // A caller's terminal in code page 437 shows each byte above 127 as one glyph.
    for (char& c : bytes) {
      if (static_cast<unsigned char>(c) > 127) c = '#';
    }
    pty_screen_feed(screen, bytes);
  }
}

bool modem_wait(PtyRun& sysop, TestModem& modem, const std::function<bool()>& done,
                int timeout_ms) {
  int64_t end = now_ms() + timeout_ms;
  for (;;) {
    pty_drain(sysop);
    modem.drain();
    // Tested before the clock, so bytes that arrived in the last pause still count.
    if (done()) return true;
    if (now_ms() >= end) return false;
    poll(nullptr, 0, 20);
  }
}

}  // namespace e2e
