#include "host/attach/attach_server.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include "host/attach/attach_protocol.h"
#include "host/attach/folder_check.h"
#include "host/attach/peer_check.h"
#include "host/console/terminal.h"
#include "pc/keyboard.h"
#include "pc/video.h"

namespace host {
namespace {

// A console this far behind in taking its output has gone away.
constexpr size_t kMaxOutput = 1 << 20;

bool address_of(const std::string& path, sockaddr_un& addr, std::string& error) {
  addr = sockaddr_un{};
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) {
    error = "the socket path " + path + " is too long (at most " +
            std::to_string(sizeof addr.sun_path - 1) + " bytes)";
    return false;
  }
  memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Bound with owner-only permissions: nobody else may watch the node or type on it.
bool bind_owner_only(int fd, const sockaddr_un& addr) {
  mode_t old = umask(077);
  int r = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  umask(old);
  return r == 0;
}

// Whether a node answers on the socket at this address.
bool somebody_answers(const sockaddr_un& addr) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 ||
                  (errno != ECONNREFUSED && errno != ENOENT);
  close(fd);
  return answered;
}

void accept_consoles(AttachServer& s) {
  for (;;) {
    int fd = accept4(s.listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Only the node's user and root see its screen, whatever the socket's mode was changed to.
    if (!console_trusted(fd)) {
      close(fd);
      continue;
    }
    s.clients.emplace_back();
    s.clients.back().fd = fd;
    // A console that comes while the shell runs shows the shell as it stands, on its normal
    // screen.
    if (s.shell_fd >= 0) {
      attach_client_send(s.clients.back(),
                         terminal_leave_sequence() + transcript_replay(s.shell_output));
    }
  }
}

void send_to_shell(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the shell is not reading: what it has no room for is lost, as on a terminal
    }
  }
}

void take_messages(AttachServer& s, AttachClient& c, int64_t now_us, std::vector<KeyStroke>& keys) {
  AttachMessage type{};
  std::string payload;
  for (;;) {
    AttachTake t = attach_take_message(c.in, type, payload);
    if (t == AttachTake::none) return;
    if (t == AttachTake::bad) {
      c.gone = true;  // not one of ours
      return;
    }
    switch (type) {
      case AttachMessage::size: {
        int rows = 0, cols = 0;
        attach_size_of(payload, rows, cols);
        view_resize(c.view, rows, cols);
        if (c.fd == s.key_fd) {
          s.key_rows = rows;
          s.key_cols = cols;
        }
        break;
      }
      case AttachMessage::repaint:
        view_forget(c.view);
        break;
      case AttachMessage::terminal_type:
        if (attach_terminal_type_ok(payload)) c.terminal_type = payload;
        break;
      case AttachMessage::keys:
        s.key_fd = c.fd;
        s.key_rows = c.view.rows;
        s.key_cols = c.view.cols;
        if (s.shell_fd >= 0) {
          send_to_shell(s.shell_fd, payload);
        } else {
          key_decoder_feed(c.view.decoder, reinterpret_cast<const uint8_t*>(payload.data()),
                           payload.size(), now_us, keys);
        }
        break;
    }
  }
}

void read_console(AttachServer& s, AttachClient& c, int64_t now_us, std::vector<KeyStroke>& keys) {
  c.ready = false;
  char buf[4096];
  while (!c.gone) {
    ssize_t n = recv(c.fd, buf, sizeof buf, 0);
    if (n > 0) {
      c.in.append(buf, static_cast<size_t>(n));
      take_messages(s, c, now_us, keys);
    } else if (n == 0) {
      c.gone = true;  // detached
    } else if (errno != EINTR) {
      if (errno != EAGAIN && errno != EWOULDBLOCK) c.gone = true;
      break;
    }
  }
}

void flush_console(AttachClient& c) {
  while (!c.gone && !c.out.empty()) {
    ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      c.out.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) c.gone = true;
      return;
    }
  }
}

// When a console's unfinished key sequence is to be decided; -1 for none.
int64_t keys_deadline(const AttachServer& s) {
  int64_t deadline = -1;
  for (const AttachClient& c : s.clients) {
    int64_t d = key_decoder_deadline(c.view.decoder);
    if (d >= 0 && (deadline < 0 || d < deadline)) deadline = d;
  }
  return deadline;
}

void drop_gone(AttachServer& s) {
  for (size_t i = 0; i < s.clients.size();) {
    if (s.clients[i].gone) {
      close(s.clients[i].fd);
      s.clients.erase(s.clients.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace

bool attach_server_open(AttachServer& s, const std::string& path, std::string& error) {
  sockaddr_un addr;
  if (!address_of(path, addr, error) || !socket_folder_safe(path, error)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("cannot make a socket for ") + path + ": " + strerror(errno);
    return false;
  }
  bool bound = bind_owner_only(fd, addr);
  if (!bound && errno == EADDRINUSE) {
    // Left by a node that crashed, or served by one that runs: only the first is replaced.
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
      error = path + " is there and is not a socket; it is left as it is";
    } else if (somebody_answers(addr)) {
      error = "another node serves its screen on " + path;
    } else if (unlink(path.c_str()) == 0 || errno == ENOENT) {
      bound = bind_owner_only(fd, addr);
    }
    if (!error.empty()) {
      close(fd);
      return false;
    }
  }
  if (!bound || listen(fd, 8) != 0) {
    error = std::string("cannot serve the screen on ") + path + ": " + strerror(errno);
    close(fd);
    return false;
  }
  chmod(path.c_str(), 0600);
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    s.dev = st.st_dev;
    s.ino = st.st_ino;
  }
  s.listen_fd = fd;
  s.path = path;
  return true;
}

void attach_server_close(AttachServer& s) {
  if (s.listen_fd < 0) return;
  for (AttachClient& c : s.clients) {
    flush_console(c);
    close(c.fd);
  }
  s.clients.clear();
  close(s.listen_fd);
  s.listen_fd = -1;
  // Only the socket made here: another node may have taken the path over meanwhile.
  struct stat st {};
  if (lstat(s.path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == s.dev &&
      st.st_ino == s.ino)
    unlink(s.path.c_str());
}

void attach_server_poll_add(const AttachServer& s, std::vector<pollfd>& fds) {
  if (s.listen_fd < 0) return;
  fds.push_back(pollfd{s.listen_fd, POLLIN, 0});
  for (const AttachClient& c : s.clients) {
    short events = POLLIN;
    if (!c.out.empty()) events |= POLLOUT;
    fds.push_back(pollfd{c.fd, events, 0});
  }
}

void attach_server_poll_seen(AttachServer& s, const std::vector<pollfd>& fds, int64_t now_us) {
  if (s.listen_fd < 0) return;
  s.last_read_us = now_us;  // the poll has looked at every console
  for (const pollfd& p : fds) {
    if (p.revents == 0) continue;
    s.input_ready = true;
    if (p.fd == s.listen_fd) s.listen_ready = true;
    for (AttachClient& c : s.clients) {
      if (p.fd == c.fd && (p.revents & ~POLLOUT)) c.ready = true;
    }
  }
}

void attach_server_transfer(AttachServer& s, int64_t now_us) {
  if (s.listen_fd < 0) return;
  // While the PC is busy nobody polls: then every console is looked at now and then.
  bool all = now_us - s.last_read_us >= kConsolePeriodUs;
  if (all) s.last_read_us = now_us;
  s.input_ready = false;
  if (s.listen_ready || all) {
    s.listen_ready = false;
    accept_consoles(s);
  }
  std::vector<KeyStroke> keys;
  for (AttachClient& c : s.clients) {
    if (c.ready || all) read_console(s, c, now_us, keys);
    key_decoder_flush(c.view.decoder, now_us, keys);
    flush_console(c);
  }
  drop_gone(s);
  keys_to_backlog(keys, s.backlog);
}

int64_t attach_server_service(AttachServer& s, int64_t now_us) {
  if (s.listen_fd < 0) return INT64_MAX;
  int64_t deadline = keys_deadline(s);
  if (s.input_ready || now_us - s.last_read_us >= kConsolePeriodUs ||
      (deadline >= 0 && now_us >= deadline))
    attach_server_transfer(s, now_us);
  backlog_feed_keyboard(s.backlog);
  if (now_us - s.last_paint_us >= kConsolePeriodUs) attach_server_paint(s, now_us);
  return console_service_due(s.input_ready || backlog_fits(s.backlog), now_us, keys_deadline(s));
}

void attach_server_paint(AttachServer& s, int64_t now_us) {
  s.last_paint_us = now_us;
  if (s.listen_fd < 0 || s.shell_fd >= 0) return;
  uint64_t generation = pc::video_generation();
  ScreenImage image;
  bool captured = false;
  for (AttachClient& c : s.clients) {
    // A console still taking its last paint is painted again once it has taken it.
    if (c.gone || c.view.rows == 0 || !c.out.empty()) continue;
    if (!view_outdated(c.view, generation)) continue;
    if (!captured) {
      screen_image_capture(image);
      captured = true;
    }
    std::string out;
    view_paint(c.view, image, generation, out);
    attach_client_send(c, out);
  }
  drop_gone(s);
}

void attach_server_beep(AttachServer& s) {
  for (AttachClient& c : s.clients) attach_client_send(c, "\a");
}

bool attach_server_watched(const AttachServer& s) {
  return std::any_of(s.clients.begin(), s.clients.end(),
                     [](const AttachClient& c) { return !c.gone; });
}

void attach_client_send(AttachClient& c, const std::string& bytes) {
  if (c.gone) return;
  if (c.out.size() + bytes.size() > kMaxOutput) {
    c.gone = true;
    return;
  }
  c.out += bytes;
  flush_console(c);
}

}  // namespace host
