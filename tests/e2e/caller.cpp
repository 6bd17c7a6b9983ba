#include "caller.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace e2e {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Takes what the door sent, waiting at most timeout_ms; the sysop's terminal is read meanwhile.
void pump(Caller& c, int timeout_ms, PtyRun* sysop) {
  pollfd p[2] = {{c.fd, POLLIN, 0}, {sysop ? sysop->master : -1, POLLIN, 0}};
  if (poll(p, 2, timeout_ms) <= 0) return;
  if (sysop) pty_drain(*sysop);
  if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) return;
  char buf[4096];
  ssize_t n = read(c.fd, buf, sizeof buf);
  if (n > 0) {
    c.received.append(buf, static_cast<size_t>(n));
    pty_screen_feed(c.screen, std::string(buf, static_cast<size_t>(n)));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    c.closed = true;
  }
}

}  // namespace

const std::string kTelnetClientAnswers(
    "\xff\xfd\x01\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00\xff\xfb\x03", 15);

int free_tcp_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(0);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

bool caller_connect(Caller& c, int port, int timeout_ms, PtyRun* sysop) {
  pty_screen_reset(c.screen, 25, 80);
  int64_t end = now_ms() + timeout_ms;
  while (now_ms() < end) {
    c.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(port);
    if (connect(c.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
    close(c.fd);
    c.fd = -1;
    if (sysop) pty_drain(*sysop);
    poll(nullptr, 0, 20);
  }
  return false;
}

void caller_send(Caller& c, const std::string& bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = send(c.fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = write(c.fd, bytes.data() + off, bytes.size() - off);
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) off += static_cast<size_t>(n);
  }
}

bool caller_wait_screen(Caller& c, const std::string& text, int timeout_ms, PtyRun* sysop) {
  int64_t end = now_ms() + timeout_ms;
  while (pty_screen_text(c.screen).find(text) == std::string::npos) {
    int64_t left = end - now_ms();
    if (left <= 0 || c.closed) return false;
    pump(c, static_cast<int>(left < 50 ? left : 50), sysop);
  }
  return true;
}

bool caller_wait_bytes(Caller& c, size_t n, int timeout_ms, PtyRun* sysop) {
  int64_t end = now_ms() + timeout_ms;
  while (c.received.size() < n) {
    int64_t left = end - now_ms();
    if (left <= 0 || c.closed) return false;
    pump(c, static_cast<int>(left < 50 ? left : 50), sysop);
  }
  return true;
}

void caller_settle(Caller& c, int quiet_ms, PtyRun* sysop) {
  for (;;) {
    size_t before = c.received.size();
    int64_t end = now_ms() + quiet_ms;
    while (c.received.size() == before && !c.closed && now_ms() < end)
      pump(c, static_cast<int>(end - now_ms()), sysop);
    if (c.received.size() == before) return;
  }
}

bool caller_wait_closed(Caller& c, int timeout_ms, PtyRun* sysop) {
  int64_t end = now_ms() + timeout_ms;
  while (!c.closed) {
    int64_t left = end - now_ms();
    if (left <= 0) return false;
    pump(c, static_cast<int>(left < 50 ? left : 50), sysop);
  }
  return true;
}

void caller_hang_up(Caller& c) {
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
  c.closed = true;
}

}  // namespace e2e
