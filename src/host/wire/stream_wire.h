// The wires whose carrier is the connection: tcp: (connected out), listen: (one caller taken
// in), fd:N (a descriptor the program was started with) and stdio. DCD is on while the
// connection is up, CTS and DSR always. Lowering DTR hangs up: the wire's own socket is closed,
// an inherited descriptor (fd:N, stdio) only let go, never shut down, since the BBS still holds
// the caller. A descriptor that is a terminal is in raw mode while the wire uses it; inherited
// descriptors get their modes and blocking mode back as found. Each kind is opened its own way.
#pragma once
#include "host/wire/descriptor_modes.h"
#include "host/wire/wire.h"

namespace host {

class StreamWire : public Wire {
 public:
  StreamWire(std::string label, WireName name) : Wire(std::move(label), std::move(name)) {}
  ~StreamWire() override { close(); }

 protected:
  void disconnect() override;
  void hang_up() override;
  // The socket the wire opened itself (below 0: it could not, and reason says why).
  bool use_own_socket(int fd);
  // Descriptors the program was started with, in and out (one, or standard input and output).
  bool take_inherited(int in, int out, std::string& reason);

 private:
  // Puts an inherited descriptor's modes back and stops using it.
  void let_go();

  int own_fd_ = -1;               // a socket of the wire's own
  DescriptorModes inherited_[2];  // in_fd_ and out_fd_ when inherited, the second if not in_fd_
};

// tcp:HOST:PORT, a connection out.
class TcpWire : public StreamWire {
 public:
  using StreamWire::StreamWire;

 protected:
  bool connect(std::string& reason) override;
};

// listen:HOST:PORT, one caller waited for on the address, with the terminal handed back meanwhile.
class ListenWire : public StreamWire {
 public:
  using StreamWire::StreamWire;

 protected:
  bool connect(std::string& reason) override;
};

// fd:N, a socket, terminal or pipe the program was started with.
class DescriptorWire : public StreamWire {
 public:
  using StreamWire::StreamWire;

 protected:
  bool connect(std::string& reason) override;
};

// stdio, standard input and output: a native door's caller, whose hang-up signal is the caller
// gone, whatever standard input and output are.
class StdioWire : public StreamWire {
 public:
  using StreamWire::StreamWire;
  bool hangup_signal_drops_carrier() const override { return true; }

 protected:
  bool connect(std::string& reason) override;
};

// door32, the descriptor a DOOR32.SYS passes, named before the drop file is read: the passed
// descriptor takes its place as a wire of its own; opened itself, no descriptor was passed.
class Door32Wire : public StreamWire {
 public:
  using StreamWire::StreamWire;

 protected:
  bool connect(std::string& reason) override;
};

}  // namespace host
