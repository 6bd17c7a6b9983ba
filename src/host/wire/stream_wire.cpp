#include "host/wire/stream_wire.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "host/wire/socket_open.h"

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
          wire_report(*this, Report::notice, "waiting for a caller on " + where);
        },
        reason);
    if (waited) wire_wait_end();
  }
  if (n.kind == WireKind::door32) {
    reason = "only a DOOR32.SYS of comm type 1 or 2 passes a descriptor, and none was passed";
    return false;
  }
  if (n.kind == WireKind::tcp || n.kind == WireKind::listen) {
    if (own_fd_ < 0) return false;
    in_fd_ = out_fd_ = own_fd_;
    peer_ = socket_peer_text(own_fd_);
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
  descriptor_take(inherited_[0], in);
  if (out != in) descriptor_take(inherited_[1], out);
  in_fd_ = in;
  out_fd_ = out;
  peer_ = socket_peer_text(in);
  return true;
}

void StreamWire::let_go() {
  // The last taken first: both may be one open file, or one terminal.
  descriptor_give_back(inherited_[1]);
  descriptor_give_back(inherited_[0]);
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
