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

bool StreamWire::use_own_socket(int fd) {
  own_fd_ = fd;
  if (own_fd_ < 0) return false;
  in_fd_ = out_fd_ = own_fd_;
  peer_ = socket_peer_text(own_fd_);
  return true;
}

bool StreamWire::take_inherited(int in, int out, std::string& reason) {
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

bool TcpWire::connect(std::string& reason) {
  return use_own_socket(socket_connect(name().host, name().port, reason));
}

bool ListenWire::connect(std::string& reason) {
  bool waited = false;
  const int fd = socket_accept_caller(
      name().host, name().port,
      [&](const std::string& where) {
        wire_wait_begin();
        waited = true;
        wire_report(*this, Report::notice, "waiting for a caller on " + where);
      },
      reason);
  if (waited) wire_wait_end();
  return use_own_socket(fd);
}

bool DescriptorWire::connect(std::string& reason) {
  return take_inherited(name().fd, name().fd, reason);
}

bool StdioWire::connect(std::string& reason) {
  return take_inherited(0, 1, reason);
}

bool Door32Wire::connect(std::string& reason) {
  reason = "only a DOOR32.SYS of comm type 1 or 2 passes a descriptor, and none was passed";
  return false;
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
