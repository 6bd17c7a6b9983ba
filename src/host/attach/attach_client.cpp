#include "host/attach/attach_client.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "host/attach/attach_protocol.h"
#include "host/attach/peer_check.h"
#include "host/console/terminal.h"
#include "host/process/signals.h"
#include "host/report/stderr_report.h"
#include "pc/video.h"

namespace host {
namespace {

enum class Ending { detached, run_ended, lost };

bool send_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

int connect_to(const char* path, std::string& error) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (strlen(path) >= sizeof addr.sun_path) {
    error = std::string("the socket path ") + path + " is too long";
    return -1;
  }
  strcpy(addr.sun_path, path);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
  int e = errno;
  if (fd >= 0) close(fd);
  error = std::string("cannot attach to ") + path + ": " +
          (e == ECONNREFUSED ? "no node serves its screen there" : strerror(e));
  return -1;
}

bool size_message(std::string& out) {
  int rows = 0, cols = 0;
  if (!terminal_size(rows, cols)) return false;
  out += attach_size_message(rows, cols);
  return true;
}

Ending relay(int sock) {
  for (;;) {
    pollfd fds[3] = {{signals_wake_fd(), POLLIN, 0}, {0, POLLIN, 0}, {sock, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0 && errno != EINTR) return Ending::lost;
    if (fds[0].revents & POLLIN) signals_drain();
    std::string to_node;
    if (signals_take_break()) return Ending::detached;
    if (signals_take_resize()) size_message(to_node);
    if (signals_take_continue()) {
      terminal_reenter();
      to_node += attach_message(AttachMessage::repaint);
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[1024];
      ssize_t n = read(0, buf, sizeof buf);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return Ending::detached;
      if (n > 0) {
        std::string keys(buf, static_cast<size_t>(n));
        size_t detach = keys.find(static_cast<char>(kDetachKey));
        if (detach != std::string::npos) {
          if (detach > 0)
            send_all(sock, attach_message(AttachMessage::keys, keys.substr(0, detach)));
          return Ending::detached;
        }
        to_node += attach_message(AttachMessage::keys, keys);
      }
    }
    if (!to_node.empty() && !send_all(sock, to_node)) return Ending::run_ended;
    if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[16384];
      ssize_t n = recv(sock, buf, sizeof buf, 0);
      if (n == 0) return Ending::run_ended;
      if (n < 0 && errno != EINTR && errno != EAGAIN) return Ending::run_ended;
      if (n > 0 && !terminal_write(buf, static_cast<unsigned long>(n))) return Ending::lost;
    }
  }
}

}  // namespace

int attach_main(int argc, char** argv) {
  if (argc != 1 || argv[0][0] == '\0') {
    report_to_stderr("usage: zidivozo --attach PATH");
    return 1;
  }
  const char* path = argv[0];
  if (!isatty(0) || !isatty(1)) {
    report_to_stderr("--attach needs a terminal on standard input and output");
    return 1;
  }
  winsize ws{};
  if (ioctl(1, TIOCGWINSZ, &ws) == 0 && (ws.ws_row < pc::kRows || ws.ws_col < pc::kCols)) {
    char text[96];
    snprintf(text, sizeof text,
             "--attach needs a terminal of at least 80 x 25; this one is %d x %d", ws.ws_col,
             ws.ws_row);
    report_to_stderr(text);
    return 1;
  }
  std::string error;
  int sock = connect_to(path, error);
  if (sock < 0 || !node_trusted(sock, path, error)) {
    report_to_stderr(error.c_str());
    if (sock >= 0) close(sock);
    return 1;
  }
  signals_install();
  if (!terminal_enter(0, 1)) {
    report_to_stderr("the terminal cannot be taken over");
    close(sock);
    return 1;
  }
  std::string hello;
  if (!size_message(hello)) hello = attach_size_message(pc::kRows, pc::kCols);
  const char* term = getenv("TERM");
  if (term && attach_terminal_type_ok(term))
    hello += attach_message(AttachMessage::terminal_type, term);
  Ending ending = send_all(sock, hello) ? relay(sock) : Ending::run_ended;
  close(sock);
  terminal_leave();
  switch (ending) {
    case Ending::detached:
      // Cleared first: the normal screen may still hold a shell's output relayed from the node.
      printf("\x1b[H\x1b[2JDetached from %s; the node runs on.\n", path);
      break;
    case Ending::run_ended:
      printf("The node on %s has ended its run.\n", path);
      break;
    case Ending::lost:
      break;
  }
  return 0;
}

}  // namespace host
