/*
 * Gives the server its listening sockets in one of two ways. listeners_open first tries the
 * descriptors passed through the environment, and binds the configured addresses itself only when
 * none were meant for this process, so the two ways never mix. Each socket is kept beside a
 * pointer to its record in listener_kinds(), and that pointer serves as the kind's identity in
 * comparisons. The sockets stay open in the Listeners until listeners_close.
 */
#include "server/listeners.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace server {

namespace {

constexpr int kFirstActivatedFd = 3;

// Returns the listening descriptor, or -1 with the error set. Host and port must be numeric, so no
// name lookup can delay the start; an empty host means the wildcard address. Only the first
// address found is tried.
int listen_on(const ListenAddress& a, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int rc =
      getaddrinfo(a.host.empty() ? nullptr : a.host.c_str(), a.port.c_str(), &hints, &found);
  if (rc != 0) {
    error = "cannot listen on " + a.text + ": " + gai_strerror(rc);
    return -1;
  }
  int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1, off = 0;
  if (fd >= 0) {
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // "[::]" takes IPv4 callers too.
    if (found->ai_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  }
  if (fd < 0 || bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, 128) != 0) {
    // The text is made before close, which may change errno.
    error = "cannot listen on " + a.text + ": " + strerror(errno);
    if (fd >= 0) close(fd);
    fd = -1;
  }
  freeaddrinfo(found);
  return fd;
}

std::vector<std::string> split(const char* text, char by) {
  std::vector<std::string> parts;
  std::string part;
  // A null text gives no parts, and an empty field in the middle is kept: "rlogin::web" gives
  // three names, the second empty.
  std::istringstream in(text ? text : "");
  while (std::getline(in, part, by)) parts.push_back(part);
  return parts;
}

// The sockets the service manager passed, when it passed any to this process.
bool activated(Listeners& l, std::string& error) {
  const char* pid = getenv("LISTEN_PID");
  const char* fds = getenv("LISTEN_FDS");
  // Environment variables are inherited, so the pid tells whether the sockets were meant for this
  // very process.
  if (!pid || !fds || std::atol(pid) != static_cast<long>(getpid())) return false;
  const int n = std::atoi(fds);
  const std::vector<std::string> names = split(getenv("LISTEN_FDNAMES"), ':');
  const auto kinds = listener_kinds();
  for (int i = 0; i < n; ++i) {
    const int fd = kFirstActivatedFd + i;
    const std::string name =
        i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : "";
    // An unnamed socket (or one of a name no kind has) is the kind of its place; past the
    // kinds, the first kind's.
    const ListenerKind* kind = listener_kind_named(name);
    // An empty name at place 1 gives the second kind, telnet; a name that no kind has gives the
    // first kind at any place.
    if (!kind)
      kind = static_cast<size_t>(i) < kinds.size() && name.empty() ? &kinds[static_cast<size_t>(i)]
                                                                   : &kinds.front();
    for (const Listener& taken : l.open) {
      if (taken.kind == kind) {
        error = "the service manager passed two sockets for one listener";
        return true;
      }
    }
    int listening = 0;
    socklen_t size = sizeof listening;
    // Fails for a closed descriptor or one that is no socket, and reads 0 for a socket that is not
    // listening. True is still returned: the sockets were meant for us, and the error text carries
    // the failure.
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) {
      error = "the service manager's descriptor " + std::to_string(fd) + " is no listening socket";
      return true;
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    // accept_on takes callers until accept4 fails, so a blocking listener would stall the server
    // there.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    l.open.push_back({kind, fd});
  }
  // Cleared so that programs started later do not inherit them.
  unsetenv("LISTEN_PID");
  unsetenv("LISTEN_FDS");
  unsetenv("LISTEN_FDNAMES");
  l.activated = true;
  return true;
}

}  // namespace

// The error must come in empty: on the activated path it alone decides the result.
bool listeners_open(const ServerConfig& config, Listeners& l, std::string& error) {
  if (activated(l, error)) {
    for (const ListenerKind& kind : listener_kinds()) {
      const ListenAddress& address = config.*kind.address;
      bool passed = false;
      for (const Listener& listener : l.open) passed = passed || listener.kind == &kind;
      // An address equal to the kind's default is not reported, so rlogin at "[::]:513" goes
      // unmentioned.
      if (!passed && !address.text.empty() && address.text != kind.default_address)
        l.not_passed.push_back(std::string(kind.name) + " " + address.text);
    }
    return error.empty();
  }
  for (const ListenerKind& kind : listener_kinds()) {
    const ListenAddress& address = config.*kind.address;
    if (address.text.empty()) continue;
    const int fd = listen_on(address, error);
    // Sockets opened before the failing one stay in l.open, for listeners_close.
    if (fd < 0) return false;
    l.open.push_back({&kind, fd});
  }
  return true;
}

void listeners_close(Listeners& l) {
  for (const Listener& listener : l.open) close(listener.fd);
  l.open.clear();
}

bool listeners_need_web_gate(const Listeners& l) {
  for (const Listener& listener : l.open)
    if (listener.kind->web_gate) return true;
  return false;
}

// Asks the socket itself, so a port the system chose is shown as its real number.
std::string listen_text(int fd) {
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) return "?";
  char host[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    inet_ntop(AF_INET, &v4.sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(v4.sin_port));
  }
  const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
  inet_ntop(AF_INET6, &v6.sin6_addr, host, sizeof host);
  return "[" + std::string(host) + "]:" + std::to_string(ntohs(v6.sin6_port));
}

}  // namespace server
