// The wires whose carrier is the connection: tcp: (connected out), listen: (one caller taken
// in), fd:N (a descriptor the program was started with) and stdio. DCD is on while the
// connection is up, CTS and DSR always. Lowering DTR hangs up: the wire's own socket is closed,
// an inherited descriptor (fd:N, stdio) only let go, never shut down, since the BBS still holds
// the caller. A descriptor that is a terminal is in raw mode while the wire uses it; inherited
// descriptors get their modes and blocking mode back as found.
#pragma once
#include "host/wire/descriptor_modes.h"
#include "host/wire/wire.h"

namespace host {

class StreamWire : public Wire {
 public:
  StreamWire(std::string label, WireName name) : Wire(std::move(label), std::move(name)) {}
  ~StreamWire() override { close(); }

 protected:
  bool connect(std::string& reason) override;
  void disconnect() override;
  void hang_up() override;

 private:
  // Puts an inherited descriptor's modes back and stops using it.
  void let_go();

  int own_fd_ = -1;               // a socket of the wire's own
  DescriptorModes inherited_[2];  // in_fd_ and out_fd_ when inherited, the second if not in_fd_
};

}  // namespace host
