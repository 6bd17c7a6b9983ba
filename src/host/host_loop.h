// The PC wired to this machine: its clock is CLOCK_MONOTONIC and the local time, its screen and
// keyboard the display of the machine configuration, its serial lines the wires, its idle one
// poll on the display, the wires and the signal pipe until the deadline. The wires' and the
// display's bytes move at safe points; before the PC sleeps, the wires' output is flushed and the
// display painted.
#pragma once
#include <poll.h>

#include <memory>
#include <string>
#include <vector>

#include "host/display/display.h"
#include "host/dos_stdout.h"
#include "host/machine_config.h"
#include "host/wire_set.h"
#include "pc/outside.h"

namespace host {

class HostLoop : public pc::Outside {
 public:
  explicit HostLoop(const MachineConfig& config);

  // The wires whose I/O this loop does; before start(). Reports on standard error stay quiet
  // from now on when it is one of them, and a wire on the program's own terminal takes a hang-up
  // signal as its carrier dropping.
  void attach_wires(const WireSet& set);
  // One more wire, made once the run has begun (the connection a drop file passes).
  void attach_wire(Wire& wire);

  // Installs the signal handlers and opens the display; false with a message when the
  // configured display cannot be had.
  bool start(std::string& error);
  // Paints the last screen and lets the display go, leaving the screen's text on a terminal.
  void stop();
  // The run's line is known. With no display named, the terminal on standard input and output is
  // the local screen and keyboard unless a wire the run uses is that terminal (a passed
  // descriptor included); a local run uses none. Until then the screen waits unshown; a PC that
  // idles or stops first settles it as the configured wires tell. A local run with no screen and
  // no keyboard says so.
  void settle_display(bool local_run);

  int64_t monotonic_us() override;
  pc::LocalTime local_time() override;
  void idle_until(int64_t deadline_us) override;
  int64_t rough_monotonic_us() override;
  int64_t rough_clock_lag_us() override;
  int64_t service(int64_t now_us) override;
  // The wires' period: the display's is longer, and each room keeps to its own.
  int64_t look_period_us() override;
  bool screen_watched() override;
  void beep() override;
  int run_program(const std::string& path) override;
  void standard_output(uint8_t byte) override;

 private:
  // The display the configured wires tell of, for a run that idles or ends before its line is
  // known.
  void settle_display_as_configured();
  // Opens the terminal as the display in place of the one waiting; false when it cannot be had.
  bool open_terminal_display(std::string& error);
  // Whether a wire of this loop is the terminal on standard input or output.
  bool wire_on_terminal() const;

  MachineConfig config_;
  DisplayKind display_kind_;
  std::unique_ptr<Display> display_;
  bool display_pending_ = false;  // no display named, and the run's line not known yet
  std::vector<Wire*> wires_;
  // The stdio wires and those on the program's terminal (a passed descriptor that is it): a
  // hang-up signal is their caller gone.
  std::vector<Wire*> hangup_wires_;
  std::vector<pollfd> poll_fds_;
  DosStdout stdout_;  // DOS standard output, redirected when the display does not own it
};

}  // namespace host
