// The PC's screen and keyboard served on a Unix socket to every console attached with
// zidivozo --attach PATH (ZIDIVOZO_DISPLAY=unix:PATH, see attach_server.h). The sysop's program
// runs on a pseudo-terminal relayed to the consoles.
#pragma once
#include "host/attach/attach_server.h"
#include "host/display/display.h"

namespace host {

class SocketDisplay : public Display {
 public:
  explicit SocketDisplay(std::string path) : path_(std::move(path)) {}
  ~SocketDisplay() override { attach_server_close(server_); }

  bool open(std::string& error) override;
  void close() override;
  void poll_add(std::vector<pollfd>& fds) override;
  void poll_seen(const std::vector<pollfd>& fds, int64_t now_us) override;
  int64_t service(int64_t now_us) override;
  void paint(int64_t now_us) override;
  bool watched() const override;
  void beep() override;
  int run_program(const std::string& path) override;

 private:
  std::string path_;
  AttachServer server_;
};

}  // namespace host
