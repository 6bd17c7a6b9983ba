#include "host/machine_config.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

// A wire variable: false with a message when it is set to something that is not a wire.
bool read_wire(const std::string& variable, const char* fallback, std::optional<WireName>& wire,
               std::string& error) {
  const char* value = getenv(variable.c_str());
  if (value == nullptr) value = fallback;
  wire.reset();
  if (value == nullptr || *value == '\0') return true;
  WireName name;
  if (!wire_name_parse(value, name, error)) {
    error = variable + "=" + error;
    return false;
  }
  wire = name;
  return true;
}

bool read_wires(MachineConfig& cfg, std::string& error) {
  static const char* const kComDefaults[kComPorts] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2",
                                                      "/dev/ttyS3"};
  for (int i = 0; i < kComPorts; ++i) {
    std::string variable = "ZIDIVOZO_COM" + std::to_string(i + 1);
    if (!read_wire(variable, kComDefaults[i], cfg.com[i], error)) return false;
    // Set empty, the variable names no wire; door32 names the passed descriptor's options.
    cfg.com_named[i] =
        getenv(variable.c_str()) != nullptr && cfg.com[i] && cfg.com[i]->kind != WireKind::door32;
  }
  std::string fossil, digi;  // the first variable of each driver that is set
  for (int i = 0; i < pc::kDriverPorts; ++i) {
    std::string f = "ZIDIVOZO_FOSSIL" + std::to_string(i);
    std::string d = "ZIDIVOZO_DIGI" + std::to_string(i);
    if (!read_wire(f, nullptr, cfg.fossil[i], error)) return false;
    if (!read_wire(d, nullptr, cfg.digi[i], error)) return false;
    if (cfg.fossil[i] && fossil.empty()) fossil = f;
    if (cfg.digi[i] && digi.empty()) digi = d;
  }
  if (!fossil.empty() && !digi.empty()) {
    error = fossil + " and " + digi +
            " are both set, but the PC has one int 14h: name wires for the FOSSIL driver or "
            "for the multiport driver, not both";
    return false;
  }
  return true;
}

bool read_uart(MachineConfig& cfg, std::string& error) {
  const char* value = getenv("ZIDIVOZO_UART");
  if (value == nullptr || *value == '\0' || strcasecmp(value, "16550A") == 0) {
    cfg.uart = pc::UartChip::i16550a;
  } else if (strcmp(value, "16450") == 0) {
    cfg.uart = pc::UartChip::i16450;
  } else if (strcmp(value, "8250") == 0) {
    cfg.uart = pc::UartChip::i8250;
  } else {
    error = std::string("ZIDIVOZO_UART=") + value +
            " is not a UART this PC can have; use 16550A, 16450 or 8250";
    return false;
  }
  return true;
}

// Standard input and output are a terminal the sysop can have.
bool terminal_free(const MachineConfig& cfg) {
  return isatty(0) && isatty(1) && !machine_config_wire_uses(cfg, 0) &&
         !machine_config_wire_uses(cfg, 1);
}

}  // namespace

bool machine_config_wire_uses(const MachineConfig& cfg, int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  auto uses = [&](const std::optional<WireName>& w) {
    return w && wire_name_is_file(*w, st.st_dev, st.st_ino);
  };
  for (const auto& w : cfg.com) {
    if (uses(w)) return true;
  }
  for (int i = 0; i < pc::kDriverPorts; ++i) {
    if (uses(cfg.fossil[i]) || uses(cfg.digi[i])) return true;
  }
  return false;
}

bool machine_config_read(MachineConfig& cfg, std::string& error) {
  const char* log = getenv("ZIDIVOZO_LOG");
  cfg.log_path = log ? log : "";
  if (!read_wires(cfg, error) || !read_uart(cfg, error)) return false;
  const char* display = getenv("ZIDIVOZO_DISPLAY");
  if (display == nullptr || *display == '\0') {
    cfg.display = terminal_free(cfg) ? DisplayKind::tty : DisplayKind::none;
    cfg.display_default = true;
  } else if (std::string(display) == "tty") {
    if (!isatty(0) || !isatty(1)) {
      error = "ZIDIVOZO_DISPLAY=tty needs standard input and output to be a terminal";
      return false;
    }
    if (!terminal_free(cfg)) {
      error = "ZIDIVOZO_DISPLAY=tty: the terminal on standard input and output is a wire";
      return false;
    }
    cfg.display = DisplayKind::tty;
  } else if (std::string(display) == "none") {
    cfg.display = DisplayKind::none;
  } else if (std::string(display).rfind("unix:", 0) == 0 && display[5] != '\0') {
    cfg.display = DisplayKind::unix_socket;
    cfg.display_path = display + 5;
  } else {
    error = std::string("ZIDIVOZO_DISPLAY=") + display +
            " is not a display this program knows; use tty, none or unix:PATH";
    return false;
  }
  return true;
}

}  // namespace host
