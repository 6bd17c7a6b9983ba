#include "host/wire/wire.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "host/clock/real_clock.h"
#include "host/report/stderr_report.h"
#include "host/wire/socket_open.h"
#include "host/wire/stderr_wire.h"

namespace host {
namespace {

// A transfer comes due before the wire's period is out (a wire opened, half a buffer of output):
// the PC's next safe point looks at the wires.
void transfer_due_now() {
  pc::outside_news();
}

std::vector<Wire*>& registry() {
  static std::vector<Wire*> wires;
  return wires;
}

std::function<void()>& wait_begin_hook() {
  static std::function<void()> hook;
  return hook;
}

std::function<void()>& wait_end_hook() {
  static std::function<void()> hook;
  return hook;
}

bool would_block(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace

Wire::Wire(std::string label, WireName name) : label_(std::move(label)), name_(std::move(name)) {
  registry().push_back(this);
}

Wire::~Wire() {
  // A wire kind's disconnect() is gone by now: each kind closes itself in its own destructor.
  auto& wires = registry();
  wires.erase(std::remove(wires.begin(), wires.end(), this), wires.end());
}

bool Wire::open() {
  if (state_ != State::unopened) return state_ == State::open;
  changed();
  std::string reason;
  if (!connect(reason)) {
    state_ = State::failed;
    // A wait for the caller that a signal broke off is the end the signal asks for, no failure.
    wire_report(*this, socket_wait_break_asked() ? Report::notice : Report::failure,
                "cannot be opened: " + reason);
    return false;
  }
  state_ = State::open;
  up_ = true;
  transfer_due_now();
  struct stat st {};
  out_is_socket_ = fstat(out_fd_, &st) == 0 && S_ISSOCK(st.st_mode);
  if (name_.utf8) utf8_.emplace();
  if (name_.telnet) {
    telnet_.emplace();
    telnet_start(*telnet_, out_);
  }
  if (name_.rlogin) {
    rlogin_.emplace();
    holding_ = true;
  }
  return true;
}

bool Wire::take_break() {
  if (breaks_ == 0) return false;
  --breaks_;
  return true;
}

size_t Wire::receive(uint8_t* buffer, size_t max) {
  if (holding_) return 0;
  size_t n = std::min(max, in_.size() - in_pos_);
  std::memcpy(buffer, in_.data() + in_pos_, n);
  in_pos_ += n;
  if (in_pos_ == in_.size()) {
    in_.clear();
    in_pos_ = 0;
  }
  return n;
}

size_t Wire::send_room() {
  if (!opened() || !up_) return kWireOutputCap;  // it goes nowhere, at once
  size_t waiting = out_.size() - out_pos_;
  if (waiting >= kWireOutputCap) return 0;
  size_t per_byte = name_.utf8     ? std::max(text::kUtf8MaxPerByte, kClearHomeMaxPerByte)
                    : name_.telnet ? 2
                                   : 1;
  return (kWireOutputCap - waiting) / per_byte;
}

void Wire::send(const uint8_t* data, size_t n) {
  if (!opened() || !up_) return;
  if (holding_) {
    holding_ = false;
    if (in_.size() > in_pos_) changed();  // the caller's first keys, for the port to take
  }
  if (utf8_) {
    scratch_.clear();
    clear_home(clear_home_, data, n, scratch_);
    encoded_.clear();
    text::utf8_encode(reinterpret_cast<const uint8_t*>(scratch_.data()), scratch_.size(), encoded_);
    data = reinterpret_cast<const uint8_t*>(encoded_.data());
    n = encoded_.size();
  }
  if (telnet_) {
    telnet_encode(data, n, out_);
  } else {
    out_.append(reinterpret_cast<const char*>(data), n);
  }
  if (out_.size() - out_pos_ >= kWireOutputCap / 2) transfer_due_now();
}

pc::ModemInputs Wire::inputs() {
  if (!opened()) return {};
  return pc::ModemInputs{up_, true, true, false};
}

void Wire::set_outputs(bool dtr, bool rts) {
  if (!driving_) {
    if (!dtr) return;  // the lines stay as the BBS left them
    driving_ = true;
    dtr_ = false;
    rts_ = !rts;
  }
  bool falling = dtr_ && !dtr;
  bool changed = dtr != dtr_ || rts != rts_;
  dtr_ = dtr;
  rts_ = rts;
  if (!opened()) return;
  if (changed) drive_lines(dtr, rts);
  if (falling) hang_up();
}

void Wire::poll_add(std::vector<pollfd>& fds) {
  poll_in_ = poll_out_ = -1;
  if (!opened() || !up_) return;
  short in_events = input_wanted() ? POLLIN : 0;
  short out_events = output_waiting() ? POLLOUT : 0;
  if (in_fd_ == out_fd_) {
    if (in_events | out_events) {
      poll_in_ = poll_out_ = static_cast<int>(fds.size());
      fds.push_back(pollfd{in_fd_, static_cast<short>(in_events | out_events), 0});
    }
    return;
  }
  if (in_events) {
    poll_in_ = static_cast<int>(fds.size());
    fds.push_back(pollfd{in_fd_, in_events, 0});
  }
  if (out_events) {
    poll_out_ = static_cast<int>(fds.size());
    fds.push_back(pollfd{out_fd_, out_events, 0});
  }
}

void Wire::poll_seen(const std::vector<pollfd>& fds, int64_t now_us) {
  constexpr short kTrouble = POLLHUP | POLLERR | POLLNVAL;
  if (poll_in_ >= 0 && (fds[poll_in_].revents & (POLLIN | kTrouble))) readable_ = true;
  if (poll_out_ >= 0 && (fds[poll_out_].revents & (POLLOUT | kTrouble))) writable_ = true;
  // The poll has just said there is nothing to read or write: no need to try until it says so,
  // or until the PC has been busy for a while.
  bool input_asked = poll_in_ >= 0 && (fds[poll_in_].events & POLLIN);
  if (input_asked && !readable_ && !writable_) last_transfer_us_ = now_us;
  poll_in_ = poll_out_ = -1;
}

bool Wire::transfer(int64_t now_us) {
  if (!opened()) return false;
  follow_lines(now_us);
  if (!up_) return false;
  bool due = readable_ || writable_ || now_us - last_transfer_us_ >= kWirePeriodUs ||
             out_.size() - out_pos_ >= kWireOutputCap / 2;
  if (!due) return false;
  last_transfer_us_ = now_us;
  readable_ = writable_ = false;
  size_t before = in_.size() - in_pos_;
  read_some();
  write_some();  // with any answer the caller's negotiation asked for
  // Half a buffer the descriptor did not take is tried again at the next look, not a period on.
  if (out_.size() - out_pos_ >= kWireOutputCap / 2) transfer_due_now();
  return in_.size() - in_pos_ > before;
}

void Wire::flush() {
  if (opened() && up_) write_some();
}

void Wire::close() {
  if (state_ != State::open) return;
  int64_t deadline = real_monotonic_ms() + kWireCloseFlushMs;
  while (up_ && output_waiting()) {
    write_some();
    int64_t left = deadline - real_monotonic_ms();
    if (!up_ || !output_waiting() || left <= 0) break;
    pollfd p{out_fd_, POLLOUT, 0};
    if (poll(&p, 1, poll_timeout_ms(left)) == 0) break;
  }
  disconnect();
  in_fd_ = out_fd_ = -1;
  up_ = false;
  state_ = State::closed;  // no carrier, sends nowhere
  changed();
}

void Wire::lose_carrier() {
  changed();
  up_ = false;
  out_.clear();
  out_pos_ = 0;
}

bool Wire::hangup_signal_drops_carrier() const {
  for (int fd : {0, 1}) {
    struct stat st {};
    if (isatty(fd) == 1 && fstat(fd, &st) == 0 && uses_file(st.st_dev, st.st_ino)) return true;
  }
  return false;
}

bool Wire::uses_file(dev_t dev, ino_t ino) const {
  for (int fd : {in_fd_, out_fd_}) {
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino) return true;
  }
  return wire_name_is_file(name_, dev, ino);
}

bool Wire::input_wanted() const {
  // Telnet's answers go out beyond the cap: a caller who asks and asks but never reads is not
  // read from again until the answers have left.
  return in_.size() - in_pos_ < kWireInputCap && out_.size() - out_pos_ < 2 * kWireOutputCap;
}

void Wire::read_some() {
  if (!input_wanted()) return;
  size_t room = kWireInputCap - (in_.size() - in_pos_);
  if (in_pos_ > 0) {
    in_.erase(0, in_pos_);
    in_pos_ = 0;
  }
  uint8_t buffer[kWireInputCap];
  ssize_t r = read(in_fd_, buffer, room);  // the decoders never make more bytes than they take
  if (r < 0) {
    if (!would_block(errno)) io_failed(errno);
    return;
  }
  if (r == 0) {
    lose_carrier();  // end of file: the caller is gone
    return;
  }
  changed();
  const uint8_t* data = buffer;
  size_t n = static_cast<size_t>(r);
  if (line_marks_) {
    unmarked_.clear();
    line_marks_take(*line_marks_, data, n, unmarked_, breaks_);
    data = reinterpret_cast<const uint8_t*>(unmarked_.data());
    n = unmarked_.size();
  }
  if (telnet_) {
    scratch_.clear();
    telnet_decode(*telnet_, data, n, scratch_, out_);
    breaks_ += telnet_->breaks;
    telnet_->breaks = 0;
    data = reinterpret_cast<const uint8_t*>(scratch_.data());
    n = scratch_.size();
  } else if (rlogin_) {  // a line speaks one or the other
    scratch_.clear();
    rlogin_decode(*rlogin_, data, n, scratch_);
    data = reinterpret_cast<const uint8_t*>(scratch_.data());
    n = scratch_.size();
  }
  if (utf8_) {
    text::utf8_decode(*utf8_, data, n, in_);
  } else {
    in_.append(reinterpret_cast<const char*>(data), n);
  }
}

void Wire::write_some() {
  while (output_waiting()) {
    const char* from = out_.data() + out_pos_;
    size_t n = out_.size() - out_pos_;
    // A socket whose far end is gone fails the write; it raises no SIGPIPE.
    ssize_t w = out_is_socket_ ? ::send(out_fd_, from, n, MSG_NOSIGNAL) : write(out_fd_, from, n);
    if (w > 0) {
      out_pos_ += static_cast<size_t>(w);
      changed();  // room to send
      continue;
    }
    if (w < 0 && would_block(errno)) {
      if (errno == EINTR) continue;
      break;
    }
    io_failed(w < 0 ? errno : EIO);
    return;
  }
  out_.erase(0, out_pos_);
  out_pos_ = 0;
}

const std::vector<Wire*>& wires_all() {
  return registry();
}

void wire_wait_hooks(std::function<void()> begin, std::function<void()> end) {
  wait_begin_hook() = std::move(begin);
  wait_end_hook() = std::move(end);
}

void wire_wait_begin() {
  if (wait_begin_hook()) wait_begin_hook()();
}

void wire_wait_end() {
  if (wait_end_hook()) wait_end_hook()();
}

void wire_report(const Wire& wire, Report kind, const std::string& text) {
  std::string line = wire.name().text + ": " + text;
  if (!wire.label().empty()) line = wire.label() + "=" + line;
  if (stderr_among_wires())
    report_to_log(kind, line.c_str());
  else
    report(kind, line.c_str());
}

}  // namespace host
