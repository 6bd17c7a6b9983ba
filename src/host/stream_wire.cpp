#include "host/stream_wire.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "host/socket_open.h"

namespace host {
namespace {

bool descriptor_open(int fd) {
  return fcntl(fd, F_GETFL) != -1;
}

}  // namespace

bool StreamWire::connect(std::string& reason) {
  const WireName& n = name();
  if (n.kind == WireKind::tcp) {
    own_fd_ = socket_connect(n.host, n.port, reason);
  } else if (n.kind == WireKind::listen) {
    bool waited = false;
    own_fd_ = socket_accept_caller(
        n.host, n.port,
        [&](const std::string& where) {
          wire_wait_begin();
          waited = true;
          wire_report(*this, "waiting for a caller on " + where);
        },
        reason);
    if (waited) wire_wait_end();
  }
  if (n.kind == WireKind::tcp || n.kind == WireKind::listen) {
    if (own_fd_ < 0) return false;
    in_fd_ = out_fd_ = own_fd_;
    return true;
  }
  int in = n.kind == WireKind::fd ? n.fd : 0;
  int out = n.kind == WireKind::fd ? n.fd : 1;
  for (int fd : {in, out}) {
    if (!descriptor_open(fd)) {
      reason = "descriptor " + std::to_string(fd) + " is not open";
      return false;
    }
  }
  inherited_[0] = in;
  inherited_[1] = out;
  // Both first, as both may be one open file: the second saved must not be the first's change.
  saved_flags_[0] = fcntl(in, F_GETFL);
  saved_flags_[1] = fcntl(out, F_GETFL);
  fcntl(in, F_SETFL, saved_flags_[0] | O_NONBLOCK);
  fcntl(out, F_SETFL, saved_flags_[1] | O_NONBLOCK);
  if (!wire_terminal_take(terminal_, in) && out != in) wire_terminal_take(terminal_, out);
  in_fd_ = in;
  out_fd_ = out;
  return true;
}

void StreamWire::let_go() {
  wire_terminal_give_back(terminal_);
  for (int i = 0; i < 2; ++i) {
    if (inherited_[i] >= 0) fcntl(inherited_[i], F_SETFL, saved_flags_[i]);
    inherited_[i] = -1;
  }
}

void StreamWire::disconnect() {
  if (own_fd_ >= 0) ::close(own_fd_);
  own_fd_ = -1;
  let_go();
}

void StreamWire::hang_up() {
  lose_carrier();
  disconnect();
  in_fd_ = out_fd_ = -1;
}

}  // namespace host
