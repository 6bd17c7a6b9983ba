#include "host/wire/serial_device_wire.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace host {

bool SerialDeviceWire::connect(std::string& reason) {
  const std::string& path = name().path;
  // Without waiting for a carrier, and never as this process's controlling terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  // Breaks are marked in the input (a real FF comes doubled), not lost or taken for a NUL.
  descriptor_take(modes_, fd, CLOCAL | CREAD, PARMRK);
  if (!modes_.terminal) {
    reason = "not a serial device";
    descriptor_give_back(modes_);
    ::close(fd);
    return false;
  }
  fd_ = in_fd_ = out_fd_ = fd;
  line_marks_.emplace();
  int bits = 0;
  modem_lines_ = ioctl(fd, TIOCMGET, &bits) == 0;
  if (!modem_lines_) {
    wire_report(*this, Report::notice,
                "answers no modem-line query: its carrier shows as present for ever, so a "
                "caller's hang-up is never seen (a port with carrier detect, or a socket wire, "
                "sees it)");
  }
  read_lines();
  return true;
}

void SerialDeviceWire::disconnect() {
  descriptor_give_back(modes_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

pc::ModemInputs SerialDeviceWire::inputs() {
  if (!opened() || !modem_lines_) return Wire::inputs();
  pc::ModemInputs in = lines_;
  in.dcd = in.dcd && carrier_up();  // a device gone (unplugged) has no carrier
  return in;
}

void SerialDeviceWire::drive_lines(bool dtr, bool rts) {
  if (!modem_lines_) return;
  int on = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int off = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
  if (on) ioctl(fd_, TIOCMBIS, &on);
  if (off) ioctl(fd_, TIOCMBIC, &off);
}

void SerialDeviceWire::follow_lines(int64_t now_us) {
  if (!modem_lines_ || now_us - last_lines_us_ < kModemLinesPeriodUs) return;
  last_lines_us_ = now_us;
  read_lines();
}

void SerialDeviceWire::read_lines() {
  int bits = 0;
  if (!modem_lines_ || ioctl(fd_, TIOCMGET, &bits) != 0) return;
  const pc::ModemInputs was = lines_;
  lines_.dcd = (bits & TIOCM_CAR) != 0;
  lines_.cts = (bits & TIOCM_CTS) != 0;
  lines_.dsr = (bits & TIOCM_DSR) != 0;
  lines_.ri = (bits & TIOCM_RNG) != 0;
  if (lines_.dcd != was.dcd || lines_.cts != was.cts || lines_.dsr != was.dsr ||
      lines_.ri != was.ri)
    changed();
}

}  // namespace host
