#include "host/wire/wire_name.h"

#include <sys/stat.h>

#include <cstdlib>

namespace host {
namespace {

constexpr char kWireForms[] =
    "name a serial device (/dev/ttyS0), tcp:HOST:PORT, listen:HOST:PORT, fd:N, stdio or door32";
constexpr char kWireOptions[] = ",telnet, ,rlogin or ,utf8";

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// HOST:PORT after tcp: or listen:; the port 0 only for a listening wire (the system picks one).
bool parse_address(const std::string& rest, bool listening, WireName& name, std::string& error) {
  const char* form = listening ? "listen:HOST:PORT" : "tcp:HOST:PORT";
  std::string host, port;
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
      error = name.text + ": a host in brackets is followed by :PORT (" + form + ")";
      return false;
    }
    host = rest.substr(1, close - 1);
    port = rest.substr(close + 2);
  } else {
    size_t colon = rest.find(':');
    if (colon == std::string::npos) {
      error = name.text + ": a host and a port are needed (" + form + ")";
      return false;
    }
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (port.find(':') != std::string::npos) {
      error = name.text + ": a host with colons is written in brackets ([::1])";
      return false;
    }
  }
  if (host.empty() && !listening) {
    error = name.text + ": a host and a port are needed (" + form + ")";
    return false;
  }
  long value = all_digits(port) && port.size() <= 5 ? std::strtol(port.c_str(), nullptr, 10) : -1;
  if (value < (listening ? 0 : 1) || value > 65535) {
    error = name.text + ": the port \"" + port + "\" is not a number from " +
            (listening ? "0" : "1") + " to 65535";
    return false;
  }
  name.host = host;
  name.port = std::to_string(value);
  return true;
}

bool parse_options(std::string options, WireName& name, std::string& error) {
  while (!options.empty()) {
    size_t comma = options.find(',');
    std::string option = options.substr(0, comma);
    options = comma == std::string::npos ? "" : options.substr(comma + 1);
    if (option == "telnet") {
      if (name.kind == WireKind::device) {
        error = name.text + ": ,telnet is for a socket, fd:N or stdio, not a serial device";
        return false;
      }
      name.telnet = true;
    } else if (option == "rlogin") {
      if (name.kind != WireKind::fd && name.kind != WireKind::stdio) {
        error = name.text +
                ": ,rlogin is for a caller whose handshake was taken before the door: fd:N or "
                "stdio";
        return false;
      }
      name.rlogin = true;
    } else if (option == "utf8") {
      name.utf8 = true;
    } else {
      error = name.text + ": \"" + option + "\" is not an option of a wire; use " + kWireOptions;
      return false;
    }
  }
  if (name.telnet && name.rlogin) {
    error = name.text + ": a wire speaks telnet or rlogin, not both";
    return false;
  }
  return true;
}

bool stat_is(const struct stat& st, dev_t dev, ino_t ino) {
  return st.st_dev == dev && st.st_ino == ino;
}

bool fd_is(int fd, dev_t dev, ino_t ino) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && stat_is(st, dev, ino);
}

}  // namespace

bool wire_name_parse(const std::string& text, WireName& name, std::string& error) {
  name = WireName{};
  name.text = text;
  size_t comma = text.find(',');
  std::string base = text.substr(0, comma);
  std::string options = comma == std::string::npos ? "" : text.substr(comma + 1);
  if (comma != std::string::npos && options.empty()) {
    error = text + ": an option is missing after the comma; use " + kWireOptions;
    return false;
  }
  if (base.rfind("tcp:", 0) == 0) {
    name.kind = WireKind::tcp;
    if (!parse_address(base.substr(4), false, name, error)) return false;
  } else if (base.rfind("listen:", 0) == 0) {
    name.kind = WireKind::listen;
    if (!parse_address(base.substr(7), true, name, error)) return false;
  } else if (base.rfind("fd:", 0) == 0) {
    name.kind = WireKind::fd;
    std::string n = base.substr(3);
    long value = all_digits(n) && n.size() <= 9 ? std::strtol(n.c_str(), nullptr, 10) : -1;
    if (value < 0) {
      error = text + ": fd: is followed by a descriptor number (fd:N)";
      return false;
    }
    name.fd = static_cast<int>(value);
  } else if (base == "stdio") {
    name.kind = WireKind::stdio;
  } else if (base == "door32") {
    name.kind = WireKind::door32;
  } else if (base.find('/') != std::string::npos) {
    name.kind = WireKind::device;
    name.path = base;
  } else {
    error = text + ": not a wire; " + kWireForms;
    return false;
  }
  return parse_options(options, name, error);
}

bool wire_name_is_file(const WireName& name, dev_t dev, ino_t ino) {
  switch (name.kind) {
    case WireKind::stdio:
      return fd_is(0, dev, ino) || fd_is(1, dev, ino);
    case WireKind::fd:
      return fd_is(name.fd, dev, ino);
    case WireKind::device: {
      struct stat st {};
      return stat(name.path.c_str(), &st) == 0 && stat_is(st, dev, ino);
    }
    case WireKind::tcp:
    case WireKind::listen:
    case WireKind::door32:  // the passed descriptor is a wire of its own
      return false;
  }
  return false;
}

}  // namespace host
