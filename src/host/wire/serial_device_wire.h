// A serial device with a modem behind it (/dev/ttyS0, /dev/ttyUSB0): raw, at the speed the BBS
// left it at, its modem lines in (DCD, CTS, DSR, RI) and out (DTR, RTS) through the modem-line
// ioctls, so lowering DTR hangs the modem up. The lines are read at most every
// kModemLinesPeriodUs. Carrier detect is the modem's; the device itself stays open after the
// carrier drops (the door still talks to the modem). CLOCAL is set for the run, so that a lost
// carrier does not hang the device up under the door; every mode is put back at the end. A
// terminal that answers no modem-line query (a pseudo-terminal) shows them all on while it is
// there, so a hang-up is never seen: it says so when it is opened. A break on the line reaches
// the port as a break (line_marks.h).
#pragma once
#include "host/wire/descriptor_modes.h"
#include "host/wire/wire.h"

namespace host {

constexpr int64_t kModemLinesPeriodUs = 5000;

class SerialDeviceWire : public Wire {
 public:
  SerialDeviceWire(std::string label, WireName name) : Wire(std::move(label), std::move(name)) {}
  ~SerialDeviceWire() override { close(); }

  pc::ModemInputs inputs() override;
  // A modem's lines change unseen; a terminal without them is a stream.
  bool inputs_change_with_events() override { return !modem_lines_; }

 protected:
  bool connect(std::string& reason) override;
  void disconnect() override;
  void hang_up() override {}  // lowering DTR did it
  void drive_lines(bool dtr, bool rts) override;
  void follow_lines(int64_t now_us) override;

 private:
  void read_lines();

  int fd_ = -1;
  DescriptorModes modes_;
  bool modem_lines_ = false;  // the device has them
  int64_t last_lines_us_ = INT64_MIN / 2;
};

}  // namespace host
