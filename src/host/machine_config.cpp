#include "host/machine_config.h"

#include <stdlib.h>
#include <unistd.h>

namespace host {

bool machine_config_read(MachineConfig& cfg, std::string& error) {
  const char* display = getenv("ZIDIVOZO_DISPLAY");
  if (display == nullptr || *display == '\0') {
    cfg.display = isatty(0) && isatty(1) ? Display::tty : Display::none;
  } else if (std::string(display) == "tty") {
    if (!isatty(0) || !isatty(1)) {
      error = "ZIDIVOZO_DISPLAY=tty needs standard input and output to be a terminal";
      return false;
    }
    cfg.display = Display::tty;
  } else if (std::string(display) == "none") {
    cfg.display = Display::none;
  } else if (std::string(display).rfind("unix:", 0) == 0 && display[5] != '\0') {
    cfg.display = Display::unix_socket;
    cfg.display_path = display + 5;
  } else {
    error = std::string("ZIDIVOZO_DISPLAY=") + display +
            " is not a display this program knows; use tty, none or unix:PATH";
    return false;
  }
  return true;
}

}  // namespace host
