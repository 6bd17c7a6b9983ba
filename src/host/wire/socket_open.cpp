#include "host/wire/socket_open.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include "host/clock/real_clock.h"

#include <cstring>

namespace host {
namespace {

SocketWaitBreak wait_break;

// Waits until fd is ready for events; false on a time-out (timeout_ms < 0: none) or a break.
bool wait_for(int fd, short events, int timeout_ms, std::string& reason) {
  int64_t deadline = timeout_ms < 0 ? -1 : real_monotonic_ms() + timeout_ms;
  for (;;) {
    if (socket_wait_break_asked()) {
      reason = "the wait was broken off by a signal";
      return false;
    }
    int wait = -1;
    if (deadline >= 0) {
      int64_t left = deadline - real_monotonic_ms();
      if (left <= 0) {
        reason = "no answer within " + std::to_string(timeout_ms / 1000) + " seconds";
        return false;
      }
      wait = poll_timeout_ms(left);
    }
    pollfd fds[2] = {{fd, events, 0}, {wait_break.wake_fd, POLLIN, 0}};
    int r = poll(fds, 2, wait);
    if (r < 0 && errno != EINTR) {
      reason = std::strerror(errno);
      return false;
    }
    if (r > 0 && (fds[1].revents & POLLIN) && wait_break.drain) wait_break.drain();
    if (r > 0 && fds[0].revents) return true;
  }
}

addrinfo* resolve(const std::string& host, const std::string& port, bool passive,
                  std::string& reason) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  addrinfo* list = nullptr;
  int e = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &list);
  if (e != 0) {
    reason = "cannot find " + (host.empty() ? std::string("the address") : host) + ": " +
             gai_strerror(e);
    return nullptr;
  }
  return list;
}

std::string address_text(const sockaddr* sa) {
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (sa->sa_family == AF_INET) {
    auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
    port = ntohs(in->sin_port);
    return std::string(host) + ":" + std::to_string(port);
  }
  if (sa->sa_family == AF_INET6) {
    auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
    port = ntohs(in6->sin6_port);
  }
  return "[" + std::string(host) + "]:" + std::to_string(port);
}

// Keys reach the door without waiting for more to fill a packet: the wire batches its output.
void no_delay(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

bool socket_wait_break_asked() {
  return wait_break.asked != nullptr && wait_break.asked();
}

void socket_wait_break_set(const SocketWaitBreak& b) {
  wait_break = b;
}

int socket_connect(const std::string& host, const std::string& port, std::string& reason) {
  addrinfo* list = resolve(host, port, false, reason);
  if (list == nullptr) return -1;
  int fd = -1;
  for (addrinfo* a = list; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      reason = std::strerror(errno);
      continue;
    }
    int r = connect(fd, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      std::string why;
      if (wait_for(fd, POLLOUT, kConnectTimeoutMs, why)) {
        int error = 0;
        socklen_t len = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
        r = error == 0 ? 0 : -1;
        errno = error;
      } else {
        reason = "cannot connect to " + address_text(a->ai_addr) + ": " + why;
        ::close(fd);
        fd = -1;
        if (socket_wait_break_asked()) break;
        continue;
      }
    }
    if (r != 0) {
      reason = "cannot connect to " + address_text(a->ai_addr) + ": " + std::strerror(errno);
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(list);
  if (fd >= 0) no_delay(fd);
  return fd;
}

std::string socket_peer_text(int fd) {
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return "";
  if (peer.ss_family != AF_INET && peer.ss_family != AF_INET6) return "";
  return address_text(reinterpret_cast<sockaddr*>(&peer));
}

int socket_accept_caller(const std::string& host, const std::string& port,
                         const std::function<void(const std::string& where)>& waiting,
                         std::string& reason) {
  addrinfo* list = resolve(host, port, true, reason);
  if (list == nullptr) return -1;
  int listener = -1;
  for (addrinfo* a = list; a != nullptr && listener < 0; a = a->ai_next) {
    listener = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (listener < 0) {
      reason = std::strerror(errno);
      continue;
    }
    int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(listener, a->ai_addr, a->ai_addrlen) != 0 || listen(listener, 1) != 0) {
      reason = "cannot listen on " + address_text(a->ai_addr) + ": " + std::strerror(errno);
      ::close(listener);
      listener = -1;
    }
  }
  freeaddrinfo(list);
  if (listener < 0) return -1;
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &len);
  if (waiting) waiting(address_text(reinterpret_cast<sockaddr*>(&bound)));
  int caller = -1;
  while (caller < 0) {
    if (!wait_for(listener, POLLIN, -1, reason)) break;
    caller = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (caller < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR &&
        errno != ECONNABORTED) {
      reason = std::string("cannot take the caller: ") + std::strerror(errno);
      break;
    }
  }
  ::close(listener);
  if (caller >= 0) no_delay(caller);
  return caller;
}

}  // namespace host
