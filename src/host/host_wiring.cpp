#include "host/host_wiring.h"

#include <poll.h>
#include <stdlib.h>

#include <vector>

#include "host/console/terminal.h"
#include "host/process/real_clock.h"
#include "host/process/run_program.h"
#include "host/process/signals.h"
#include "host/report/stderr_report.h"
#include "host/wire/stderr_wire.h"
#include "pc/keyboard.h"

namespace host {
namespace {

// Restores the terminal when the program ends past main (exit from anywhere).
void leave_at_exit() {
  terminal_leave();
}

// And the wires' descriptors and modes.
void close_wires_at_exit() {
  for (Wire* w : wires_all()) w->close();
}

}  // namespace

void HostWiring::attach_wires(const WireSet& set) {
  for (const auto& w : set.wires) {
    wires_.push_back(w.get());
    if (w->name().kind == WireKind::stdio) stdio_wire_ = true;
  }
  stderr_set_wire(stderr_among_wires());
}

bool HostWiring::start(std::string& error) {
  signals_install();
  if (stdio_wire_) signals_hangup_drops_carrier();
  atexit(close_wires_at_exit);
  if (config_.display == Display::tty) {
    if (!console_open(console_, 0, 1)) {
      error = "the terminal on standard input cannot be used as the local screen";
      return false;
    }
    atexit(leave_at_exit);
    // While a wire waits for its caller the PC stands still: the terminal goes back to the sysop,
    // with the wait's notice on it and Ctrl-C a signal that ends the wait.
    wire_wait_hooks([this] { console_suspend(console_); }, [this] { console_resume(console_); });
  } else {
    if (config_.display == Display::unix_socket &&
        !attach_server_open(attach_, config_.display_path, error))
      return false;
    dos_stdout_open(stdout_, 1, [this](dev_t dev, ino_t ino) {
      for (const Wire* w : wires_)
        if (w->uses_file(dev, ino)) return true;
      return false;
    });
  }
  return true;
}

void HostWiring::stop() {
  if (console_.in_fd >= 0) console_close(console_, true);
  attach_server_paint(attach_, real_monotonic_us());
  attach_server_close(attach_);
  dos_stdout_flush(stdout_);
}

int64_t HostWiring::monotonic_us() {
  return real_monotonic_us();
}

pc::LocalTime HostWiring::local_time() {
  return real_local_time();
}

void HostWiring::idle_until(int64_t deadline_us) {
  dos_stdout_flush(stdout_);
  if (tty()) {
    console_paint(console_, real_monotonic_us());
    int64_t key_deadline = key_decoder_deadline(console_.decoder);
    if (key_deadline >= 0 && key_deadline < deadline_us) deadline_us = key_deadline;
    // Keys waiting for room in the BIOS buffer, which now has some: no sleeping.
    if (!console_.backlog.empty() && pc::keyboard_free_slots() > 0) return;
  }
  attach_server_paint(attach_, real_monotonic_us());
  if (int64_t d = attach_server_deadline(attach_); d >= 0 && d < deadline_us) deadline_us = d;
  if (attach_server_keys_waiting(attach_)) return;
  for (Wire* w : wires_) w->flush();
  if (signals_pending()) return;
  // The poll set: the signal pipe, the keyboard, the wires and the attached consoles.
  std::vector<pollfd>& fds = poll_fds_;
  fds.clear();
  fds.push_back(pollfd{signals_wake_fd(), POLLIN, 0});
  int keyboard = -1;
  if (tty()) {
    keyboard = static_cast<int>(fds.size());
    fds.push_back(pollfd{console_.in_fd, POLLIN, 0});
  }
  for (Wire* w : wires_) w->poll_add(fds);
  attach_server_poll_add(attach_, fds);
  int64_t wait_us = deadline_us - real_monotonic_us();
  if (wait_us < 0) wait_us = 0;
  timespec ts{static_cast<time_t>(wait_us / 1'000'000),
              static_cast<long>(wait_us % 1'000'000) * 1000};
  int r = ppoll(fds.data(), fds.size(), &ts, nullptr);
  if (r < 0) return;
  int64_t now = real_monotonic_us();
  for (Wire* w : wires_) w->poll_seen(fds, now);
  if (r == 0) return;
  if (fds[0].revents & POLLIN) signals_drain();
  attach_server_poll_seen(attach_, fds);
  if (keyboard >= 0) {
    short ev = fds[keyboard].revents;
    if (ev & POLLIN) console_.input_ready = true;
    // A hung-up terminal stays readable (end of file) for ever: stop using it, or idling ends.
    if (ev & (POLLHUP | POLLERR | POLLNVAL)) console_.alive = false;
  }
}

// The PC has worked out how long nothing it shows can change unless something arrives, and
// whatever arrives ends the poll: the whole of that is slept.
void HostWiring::idle_until_tick(int64_t, int64_t latest_us) {
  idle_until(latest_us);
}

int64_t HostWiring::rough_monotonic_us() {
  return real_rough_monotonic_us();
}

int64_t HostWiring::rough_clock_lag_us() {
  return real_rough_clock_lag_us();
}

void HostWiring::service(int64_t now_us) {
  if (signals_pending()) {
    if (signals_take_break()) pc::keyboard_ctrl_break();
    if (signals_take_end_now()) pc::keyboard_hold_ctrl_break();
    if (signals_take_continue() && tty()) console_resume(console_);
    if (signals_take_resize() && tty()) console_resized(console_);
  }
  for (Wire* w : wires_) {
    // A hang-up signal with a stdio wire is its caller gone.
    if (stdio_wire_ && w->name().kind == WireKind::stdio && signals_hangup_seen()) {
      w->lose_carrier();
    }
    w->transfer(now_us);
  }
  attach_server_service(attach_, now_us);
  if (!tty()) return;
  if (console_.input_ready || now_us - console_.last_read_us >= kServicePeriodUs) {
    console_read_keys(console_, now_us);
  } else if (int64_t d = key_decoder_deadline(console_.decoder); d >= 0 && now_us >= d) {
    console_read_keys(console_, now_us);
  }
  console_feed_keyboard(console_);
  if (now_us - console_.last_paint_us >= kServicePeriodUs) console_paint(console_, now_us);
}

void HostWiring::beep() {
  if (tty()) terminal_write("\a", 1);
  attach_server_beep(attach_);
}

int HostWiring::run_program(const std::string& path) {
  if (config_.display == Display::unix_socket) return attach_server_run_program(attach_, path);
  bool had_tty = tty();
  if (had_tty) console_suspend(console_);
  int status = run_foreground(path);
  if (had_tty) console_resume(console_);
  return status;
}

void HostWiring::standard_output(uint8_t byte) {
  dos_stdout_put(stdout_, byte);
}

bool HostWiring::hangup_seen() const {
  return signals_hangup_seen();
}

}  // namespace host
