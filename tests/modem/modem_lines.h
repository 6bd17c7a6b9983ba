// The modem lines of a test modem on a pseudo-terminal, shared by a test and the program it runs
// through a file both map. The test sets the lines the modem drives (DCD, CTS, DSR, RI); the
// preloaded modem-line shim answers the program's modem-line ioctls on that pseudo-terminal from
// them, as a serial port's driver does, and records every change the program makes to DTR and RTS.
#pragma once
#include <sys/ioctl.h>

#include <atomic>

namespace test_modem {

// The environment that tells the shim which terminal is the modem's (its path, as the program
// opens it) and where the shared record is.
constexpr char kDeviceVariable[] = "TEST_MODEM_DEVICE";
constexpr char kLinesVariable[] = "TEST_MODEM_LINES";

constexpr int kInputLines = TIOCM_CAR | TIOCM_CTS | TIOCM_DSR | TIOCM_RNG;
constexpr int kOutputLines = TIOCM_DTR | TIOCM_RTS;
constexpr int kHistory = 1024;

static_assert(std::atomic<int>::is_always_lock_free, "shared between processes");

struct ModemLines {
  std::atomic<int> inputs;   // TIOCM_ bits of the lines the modem drives
  std::atomic<int> outputs;  // TIOCM_ bits of DTR and RTS as the program left them
  std::atomic<int> changes;  // entries of history written, each before it is counted
  std::atomic<int> history[kHistory];  // outputs after each change, in order
};

}  // namespace test_modem
