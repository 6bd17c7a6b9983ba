// The name of a wire, as a sysop writes it in the machine configuration:
//
//   /dev/ttyS0         a serial device (any path)
//   tcp:HOST:PORT      a connection out to HOST
//   listen:HOST:PORT   one caller on this address (HOST may be empty: every address)
//   fd:N               a descriptor the program was started with (socket, terminal or pipe)
//   stdio              standard input and output
//   door32             the descriptor the drop file (DOOR32.SYS) passes, given the options here
//
// followed by options: ",telnet" (not on a serial device) speaks telnet, ",rlogin" (on a line
// whose rlogin handshake was taken before the door: fd:N or stdio) takes the client's
// window-size messages out of its bytes and keeps the keys typed before the door's first byte
// for the door, ",utf8" turns the caller's code page 437 into UTF-8 and back. A host in brackets
// may hold colons ([::1]).
#pragma once
#include <sys/types.h>
#include <string>

namespace host {

enum class WireKind { device, tcp, listen, fd, stdio, door32 };

struct WireName {
  WireKind kind = WireKind::stdio;
  std::string text;  // as written
  std::string path;  // device
  std::string host;  // tcp, listen (without brackets)
  std::string port;  // tcp, listen: the decimal port number
  int fd = -1;       // fd
  bool telnet = false;
  bool rlogin = false;
  bool utf8 = false;
};

// False with a message (beginning with the text) when the text is not a wire's name.
bool wire_name_parse(const std::string& text, WireName& name, std::string& error);

// Whether the wire named so is the file with this device and inode, as far as its name tells
// without opening it: standard input or output, the descriptor, the device's path.
bool wire_name_is_file(const WireName& name, dev_t dev, ino_t ino);

}  // namespace host
