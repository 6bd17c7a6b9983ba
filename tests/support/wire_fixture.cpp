#include "support/wire_fixture.h"

#include <arpa/inet.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "host/wire/wire_make.h"

namespace wire_testing {
namespace {

int64_t now_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

constexpr int64_t kPatienceUs = 2'000'000;

}  // namespace

std::unique_ptr<host::Wire> make_wire(const std::string& name, const std::string& label) {
  host::WireName n;
  std::string error;
  EXPECT_TRUE(host::wire_name_parse(name, n, error)) << error;
  return host::wire_make(label, n);
}

void pump_once(host::Wire& w) {
  std::vector<pollfd> fds;
  w.poll_add(fds);
  if (!fds.empty()) {
    poll(fds.data(), fds.size(), 50);
    w.poll_seen(fds, now_us());
  } else {
    poll(nullptr, 0, 1);  // nothing to wait on: the period of the transfer passes
  }
  w.transfer(now_us());
}

bool pump_until(host::Wire& w, const std::function<bool()>& done) {
  int64_t end = now_us() + kPatienceUs;
  while (!done()) {
    if (now_us() > end) return false;
    pump_once(w);
  }
  return true;
}

bool pump_out(host::Wire& w) {
  return pump_until(w, [&] { return !w.output_waiting(); });
}

std::string pump_in(host::Wire& w, size_t want) {
  std::string got;
  pump_until(w, [&] {
    uint8_t buffer[256];
    size_t n = w.receive(buffer, sizeof buffer);
    got.append(reinterpret_cast<char*>(buffer), n);
    return got.size() >= want;
  });
  return got;
}

void door_sends(host::Wire& w, const std::string& bytes) {
  ASSERT_GE(w.send_room(), bytes.size());
  w.send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    ASSERT_GT(w, 0) << strerror(errno);
    done += static_cast<size_t>(w);
  }
}

std::string read_n(int fd, size_t n) {
  std::string got;
  int64_t end = now_us() + kPatienceUs;
  while (got.size() < n && now_us() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[4096];
    ssize_t r = read(fd, buffer, std::min(sizeof buffer, n - got.size()));
    if (r <= 0) break;
    got.append(buffer, static_cast<size_t>(r));
  }
  return got;
}

std::string read_now(int fd) {
  std::string got;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return got;
    char buffer[4096];
    ssize_t r = read(fd, buffer, sizeof buffer);
    if (r <= 0) return got;
    got.append(buffer, static_cast<size_t>(r));
  }
}

bool reads_eof(int fd) {
  int64_t end = now_us() + kPatienceUs;
  while (now_us() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[256];
    ssize_t r = read(fd, buffer, sizeof buffer);
    if (r == 0 || (r < 0 && errno == ECONNRESET)) return true;
    if (r < 0 && errno != EAGAIN && errno != EINTR) return false;
  }
  return false;
}

int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

int listening_port() {
  for (int fd = 3; fd < 1024; ++fd) {
    int listening = 0;
    socklen_t size = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) continue;
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6&>(a).sin6_port);
  }
  return 0;
}

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace wire_testing
