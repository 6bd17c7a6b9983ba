#include "host/display/socket_display.h"

#include "host/clock/real_clock.h"
#include "host/process/last_resort.h"

namespace host {

bool SocketDisplay::open(std::string& error) {
  if (!attach_server_open(server_, path_, error)) return false;
  last_resort_socket(server_.path.c_str(), server_.dev, server_.ino);
  return true;
}

void SocketDisplay::close() {
  attach_server_paint(server_, real_monotonic_us());
  last_resort_socket_gone();
  attach_server_close(server_);
}

void SocketDisplay::poll_add(std::vector<pollfd>& fds) {
  attach_server_poll_add(server_, fds);
}

void SocketDisplay::poll_seen(const std::vector<pollfd>& fds, int64_t now_us) {
  attach_server_poll_seen(server_, fds, now_us);
}

int64_t SocketDisplay::service(int64_t now_us) {
  return attach_server_service(server_, now_us);
}

void SocketDisplay::paint(int64_t now_us) {
  attach_server_paint(server_, now_us);
}

bool SocketDisplay::watched() const {
  return attach_server_watched(server_);
}

void SocketDisplay::beep() {
  attach_server_beep(server_);
}

int SocketDisplay::run_program(const std::string& path) {
  return attach_server_run_program(server_, path);
}

}  // namespace host
