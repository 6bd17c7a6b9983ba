#include "host/console/sysop_console.h"

#include <errno.h>
#include <unistd.h>

#include <string>

#include "host/console/terminal.h"
#include "pc/video.h"

namespace host {

bool console_open(SysopConsole& c, int in_fd, int out_fd) {
  if (!terminal_enter(in_fd, out_fd)) return false;
  c.in_fd = in_fd;
  c.out_fd = out_fd;
  c.alive = true;
  console_resized(c);
  return true;
}

void console_poll_add(SysopConsole& c, std::vector<pollfd>& fds) {
  c.poll_index = -1;
  if (!c.alive) return;
  c.poll_index = static_cast<int>(fds.size());
  fds.push_back(pollfd{c.in_fd, POLLIN, 0});
}

void console_poll_seen(SysopConsole& c, const std::vector<pollfd>& fds, int64_t now_us) {
  if (c.poll_index < 0) return;
  short ev = fds[c.poll_index].revents;
  c.poll_index = -1;
  if (ev & POLLIN) c.input_ready = true;
  // A hung-up terminal stays readable (end of file) for ever: stop using it, or idling ends.
  if (ev & (POLLHUP | POLLERR | POLLNVAL)) c.alive = false;
  // The poll has just looked: nothing to read until it says so, or the PC is busy a while.
  if (!c.input_ready) c.last_read_us = now_us;
}

int64_t console_service(SysopConsole& c, int64_t now_us) {
  if (!c.alive) return INT64_MAX;
  int64_t deadline = key_decoder_deadline(c.view.decoder);
  if (c.input_ready || now_us - c.last_read_us >= kConsolePeriodUs ||
      (deadline >= 0 && now_us >= deadline))
    console_read_keys(c, now_us);
  console_feed_keyboard(c);
  // The screen is looked at once a period, painted or not (and before every sleep).
  if (now_us - c.last_paint_us >= kConsolePeriodUs) {
    console_paint(c, now_us);
    c.last_paint_us = now_us;
  }
  return console_service_due(c.input_ready || backlog_fits(c.backlog), now_us,
                             key_decoder_deadline(c.view.decoder));
}

void console_resized(SysopConsole& c) {
  int rows = 0, cols = 0;
  if (terminal_size(rows, cols)) {
    view_resize(c.view, rows, cols);
  } else {
    c.view.must_paint = true;
  }
}

void console_read_keys(SysopConsole& c, int64_t now_us) {
  c.last_read_us = now_us;
  c.input_ready = false;
  std::vector<KeyStroke> keys;
  uint8_t buf[4096];
  for (;;) {
    ssize_t n = read(c.in_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) c.alive = false;  // hung up
    if (n <= 0) break;
    key_decoder_feed(c.view.decoder, buf, static_cast<size_t>(n), now_us, keys);
    if (static_cast<size_t>(n) < sizeof buf) break;
  }
  key_decoder_flush(c.view.decoder, now_us, keys);
  keys_to_backlog(keys, c.backlog);
}

void console_feed_keyboard(SysopConsole& c) {
  backlog_feed_keyboard(c.backlog);
}

void console_paint(SysopConsole& c, int64_t now_us) {
  if (!c.alive) return;
  uint64_t generation = pc::video_generation();
  if (!view_outdated(c.view, generation)) return;
  c.last_paint_us = now_us;
  ScreenImage image;
  screen_image_capture(image);
  std::string out;
  view_paint(c.view, image, generation, out);
  if (!out.empty() && !terminal_write(out.data(), out.size())) c.alive = false;
}

void console_suspend(SysopConsole& c) {
  if (!c.alive) return;
  c.view.must_paint = true;
  console_paint(c, c.last_paint_us);
  terminal_leave();
}

void console_resume(SysopConsole& c) {
  if (!c.alive) return;
  terminal_reenter();
  c.view.decoder = KeyDecoder{};
  view_forget(c.view);
  console_resized(c);
}

void console_close(SysopConsole& c, bool leave_text) {
  if (!c.alive) {
    terminal_leave();
    return;
  }
  c.view.must_paint = true;
  console_paint(c, c.last_paint_us);
  std::string text;
  if (leave_text) {
    ScreenImage image;
    screen_image_capture(image);
    text = screen_image_text(image);
  }
  terminal_leave(text.data(), text.size());
  c.alive = false;
}

}  // namespace host
