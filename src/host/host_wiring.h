// The PC wired to this machine: its clock is CLOCK_MONOTONIC and the local time, its screen and
// keyboard the sysop's terminal (or nothing, with display none), its serial lines the wires, its
// idle a poll on the keyboard, the wires and the signal pipe until the deadline. The wires' bytes
// move at safe points; before the PC sleeps, their output is flushed.
#pragma once
#include <poll.h>

#include <string>
#include <vector>

#include "host/attach/attach_server.h"
#include "host/console/sysop_console.h"
#include "host/dos_stdout.h"
#include "host/machine_config.h"
#include "host/wire_set.h"
#include "pc/wiring.h"

namespace host {

// Keys are read and the screen painted at most this often while the door is busy.
constexpr int64_t kServicePeriodUs = 1'000'000 / 60;

class HostWiring : public pc::Wiring {
 public:
  explicit HostWiring(const MachineConfig& config) : config_(config) {}

  // The wires whose I/O this wiring does; before start(). Reports on standard error stay quiet
  // from now on when it is one of them.
  void attach_wires(const WireSet& set);

  // Installs the signal handlers and takes the terminal over; false with a message when the
  // configured display cannot be had.
  bool start(std::string& error);
  // Paints the last screen and puts the terminal back, leaving the screen's text behind.
  void stop();

  int64_t monotonic_us() override;
  pc::LocalTime local_time() override;
  void idle_until(int64_t deadline_us) override;
  void idle_until_tick(int64_t deadline_us, int64_t latest_us) override;
  int64_t rough_monotonic_us() override;
  int64_t rough_clock_lag_us() override;
  void service(int64_t now_us) override;
  void beep() override;
  int run_program(const std::string& path) override;
  void standard_output(uint8_t byte) override;

  bool hangup_seen() const;

 private:
  MachineConfig config_;
  SysopConsole console_;
  std::vector<Wire*> wires_;
  bool stdio_wire_ = false;
  std::vector<pollfd> poll_fds_;
  AttachServer attach_;  // the screen served on a socket (display unix:PATH)
  DosStdout stdout_;     // DOS standard output, redirected when there is no terminal display
  bool tty() const { return console_.alive; }
};

}  // namespace host
