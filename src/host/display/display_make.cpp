#include "host/display/display_make.h"

#include "host/display/no_display.h"
#include "host/display/socket_display.h"
#include "host/display/terminal_display.h"

namespace host {

std::unique_ptr<Display> display_make(DisplayKind kind, const std::string& path) {
  switch (kind) {
    case DisplayKind::tty:
      return std::make_unique<TerminalDisplay>();
    case DisplayKind::unix_socket:
      return std::make_unique<SocketDisplay>(path);
    case DisplayKind::none:
      break;
  }
  return std::make_unique<NoDisplay>();
}

}  // namespace host
