#include "host/host_loop.h"

#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "host/clock/real_clock.h"
#include "host/display/display_make.h"
#include "host/process/signals.h"
#include "host/report/stderr_report.h"
#include "host/wire/stderr_wire.h"
#include "pc/keyboard.h"

namespace host {
namespace {

// The wires' descriptors and modes, when the program ends past main (exit from anywhere).
void close_wires_at_exit() {
  for (Wire* w : wires_all()) w->close();
}

// What the door wrote to its standard output last gets this long to reach a slow reader.
constexpr int kLastOutputWaitMs = 200;

}  // namespace

HostLoop::HostLoop(const MachineConfig& config)
    : config_(config),
      display_kind_(config.display_default ? DisplayKind::none : config.display),
      display_(display_make(display_kind_, config.display_path)),
      display_pending_(config.display_default) {}

void HostLoop::attach_wires(const WireSet& set) {
  for (const auto& w : set.wires) attach_wire(*w);
}

void HostLoop::attach_wire(Wire& wire) {
  wires_.push_back(&wire);
  if (wire.hangup_signal_drops_carrier()) {
    hangup_wires_.push_back(&wire);
    signals_hangup_drops_carrier();
  }
  stderr_set_wire(stderr_among_wires());
}

bool HostLoop::start(std::string& error) {
  signals_install();
  atexit(close_wires_at_exit);
  if (!display_->open(error)) return false;
  wire_wait_hooks([this] { display_->pause(); }, [this] { display_->resume(); });
  if (!display_->owns_standard_output()) {
    dos_stdout_open(stdout_, 1, [this](dev_t dev, ino_t ino) {
      for (const Wire* w : wires_)
        if (w->uses_file(dev, ino)) return true;
      return false;
    });
  }
  return true;
}

bool HostLoop::wire_on_terminal() const {
  for (int fd : {0, 1}) {
    struct stat st {};
    if (fstat(fd, &st) != 0) continue;
    for (const Wire* w : wires_)
      if (w->uses_file(st.st_dev, st.st_ino)) return true;
  }
  return false;
}

bool HostLoop::open_terminal_display(std::string& error) {
  std::unique_ptr<Display> terminal = display_make(DisplayKind::tty, "");
  if (!terminal->open(error)) return false;
  display_ = std::move(terminal);
  display_kind_ = DisplayKind::tty;
  return true;
}

void HostLoop::settle_display_as_configured() {
  if (!display_pending_) return;
  display_pending_ = false;
  std::string error;
  if (config_.display == DisplayKind::tty) open_terminal_display(error);
}

void HostLoop::settle_display(bool local_run) {
  std::string error;
  if (display_pending_) {
    display_pending_ = false;
    const bool terminal = local_run ? isatty(0) == 1 && isatty(1) == 1
                                    : config_.display == DisplayKind::tty && !wire_on_terminal();
    if (terminal && !open_terminal_display(error))
      report(Report::notice, ("no local screen: " + error).c_str());
  }
  if (!local_run) return;
  // No caller is on a wire: standard error is nobody's line, and a hang-up of the terminal is the
  // sysop's terminal going away.
  stderr_set_wire(false);
  signals_hangup_ends_run();
  // Nobody can play it; a display named none is the sysop's own choice.
  if (display_kind_ == DisplayKind::none && config_.display_default) {
    report(Report::notice,
           "a local run with no screen and no keyboard: standard input and output are not "
           "both a terminal, and ZIDIVOZO_DISPLAY names no display (tty or unix:PATH)");
  }
}

void HostLoop::stop() {
  // A run that ended before its line was known shows its last screen as the wires tell.
  settle_display_as_configured();
  display_->close();
  dos_stdout_flush(stdout_, kLastOutputWaitMs);
}

int64_t HostLoop::monotonic_us() {
  return real_monotonic_us();
}

pc::LocalTime HostLoop::local_time() {
  return real_local_time();
}

void HostLoop::idle_until(int64_t deadline_us) {
  // Whatever waits before the run's line is known (a pause over an error) is shown meanwhile.
  settle_display_as_configured();
  dos_stdout_flush(stdout_);
  display_->paint(real_monotonic_us());
  for (Wire* w : wires_) w->flush();
  if (signals_pending()) return;
  // One poll: the signal pipe, the wires and the display.
  std::vector<pollfd>& fds = poll_fds_;
  fds.clear();
  fds.push_back(pollfd{signals_wake_fd(), POLLIN, 0});
  for (Wire* w : wires_) w->poll_add(fds);
  display_->poll_add(fds);
  int64_t wait_us = poll_timeout_us(deadline_us - real_monotonic_us());
  if (wait_us < 0) wait_us = 0;
  timespec ts{static_cast<time_t>(wait_us / 1'000'000),
              static_cast<long>(wait_us % 1'000'000) * 1000};
  int r = ppoll(fds.data(), fds.size(), &ts, nullptr);
  if (r < 0) return;
  int64_t now = real_monotonic_us();
  for (Wire* w : wires_) w->poll_seen(fds, now);
  display_->poll_seen(fds, now);
  if (fds[0].revents & POLLIN) signals_drain();
}

int64_t HostLoop::rough_monotonic_us() {
  return real_rough_monotonic_us();
}

int64_t HostLoop::rough_clock_lag_us() {
  return real_rough_clock_lag_us();
}

int64_t HostLoop::service(int64_t now_us) {
  if (signals_pending()) {
    if (signals_take_break()) pc::keyboard_ctrl_break();
    if (signals_take_end_now()) pc::keyboard_hold_ctrl_break();
    if (signals_take_continue()) display_->terminal_continued();
    if (signals_take_resize()) display_->terminal_resized();
  }
  // A hang-up signal with a wire on the program's own terminal is its caller gone.
  const bool hangup = !hangup_wires_.empty() && signals_hangup_seen();
  // Safe points come by the hundred for each byte the door sends; the PC calls this only when a
  // wire or the display has news, when the display asked, or once a period. Each wire then moves
  // its bytes if it has something to do (a transfer of one that has not is a few comparisons).
  for (Wire* w : wires_) {
    if (hangup && w->carrier_up() &&
        std::find(hangup_wires_.begin(), hangup_wires_.end(), w) != hangup_wires_.end())
      w->lose_carrier();
    w->transfer(now_us);
  }
  const int64_t display_due = display_->service(now_us);
  // A signal that came meanwhile is taken at the next look, at once.
  return signals_pending() ? now_us : display_due;
}

int64_t HostLoop::look_period_us() {
  return kWirePeriodUs;
}

bool HostLoop::screen_watched() {
  return display_->watched();
}

void HostLoop::beep() {
  display_->beep();
}

int HostLoop::run_program(const std::string& path) {
  // What the door sent before reaches its callers while the program runs.
  for (Wire* w : wires_) w->flush();
  return display_->run_program(path);
}

void HostLoop::standard_output(uint8_t byte) {
  dos_stdout_put(stdout_, byte);
}

}  // namespace host
