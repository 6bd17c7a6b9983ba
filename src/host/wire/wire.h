// A wire behind a UART or a driver port: a serial device, a socket, an inherited descriptor or
// standard I/O. The caller's bytes and the door's wait on this side, decoded and encoded (telnet
// or rlogin, UTF-8), so that the PC's polls make no system call; the host loop does the I/O: it
// polls the descriptors while the PC idles and has each wire move its bytes at safe points.
//
// Output waits in a buffer of kWireOutputCap bytes; send_room() is what is left of it (in the
// door's bytes, each of which may become several), so that a slow caller keeps the UART's
// transmitter busy and the door's flow control waits. Once the carrier is gone, or when the wire
// could not be opened, what the door sends goes nowhere.
//
// DTR and RTS are left as found until the door first raises DTR. After that, lowering DTR hangs
// up: a serial device's modem through its DTR line, a connection by letting go of it.
#pragma once
#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/report/stderr_report.h"
#include "host/wire/clear_home.h"
#include "host/wire/line_marks.h"
#include "host/wire/rlogin_codec.h"
#include "host/wire/telnet_codec.h"
#include "host/wire/wire_name.h"
#include "pc/outside.h"
#include "pc/serial_line.h"
#include "text/utf8_codec.h"

namespace host {

constexpr size_t kWireOutputCap = 4096;  // bytes on their way to the descriptor
constexpr size_t kWireInputCap = 4096;   // the caller's bytes the PC has not taken yet
// While the PC is busy a wire reads and writes at most this often, or when half its output
// buffer is used; before the PC sleeps, everything that can go is written.
constexpr int64_t kWirePeriodUs = 1000;
// At the end, how long the last output may take to leave.
constexpr int kWireCloseFlushMs = 2000;

class Wire : public pc::SerialLine {
 public:
  // label is the variable that named the wire (ZIDIVOZO_COM1), for reports.
  Wire(std::string label, WireName name);
  ~Wire() override;
  Wire(const Wire&) = delete;
  Wire& operator=(const Wire&) = delete;

  bool open() final;
  size_t receive(uint8_t* buffer, size_t max) final;
  size_t send_room() final;
  void send(const uint8_t* data, size_t n) final;
  pc::ModemInputs inputs() override;
  void set_outputs(bool dtr, bool rts) final;
  // The carrier is the connection, which ends only with something a poll reports.
  bool inputs_change_with_events() override { return true; }
  bool take_break() final;
  uint64_t changes() final { return changes_; }

  // The host loop's side. poll_add appends what this wire waits for (input while the carrier
  // is up and there is room for it, output while some waits) and poll_seen reads the answers.
  void poll_add(std::vector<pollfd>& fds);
  void poll_seen(const std::vector<pollfd>& fds, int64_t now_us);
  // Reads and writes what the descriptors take now, without waiting; true when bytes came in.
  // It does so when a poll said they would take something, once its period is out, or when half
  // its output buffer is used; otherwise it returns at once. A transfer that comes due sooner
  // than its period (the wire opened, half a buffer used) is news for the PC (pc::outside_news).
  bool transfer(int64_t now_us);
  // Writes what the descriptor takes now.
  void flush();
  // Gives the last output a little time to leave, then puts everything back as found.
  void close();
  // The connection is gone (end of file, an error, a hang-up signal): carrier off for good.
  void lose_carrier();
  // Whether the process's hang-up signal (SIGHUP) is this wire's caller gone: a wire on the
  // program's own terminal (standard input or output), such as a passed descriptor that is it.
  virtual bool hangup_signal_drops_carrier() const;

  bool opened() const { return state_ == State::open; }
  // The door used its port, and the wire could not be opened.
  bool failed() const { return state_ == State::failed; }
  // Who is at the other end of a network connection ("192.0.2.7:40312"); empty for the rest.
  const std::string& peer() const { return peer_; }
  bool carrier_up() const { return up_; }
  bool output_waiting() const { return out_.size() > out_pos_; }
  bool uses_file(dev_t dev, ino_t ino) const;
  const std::string& label() const { return label_; }
  const WireName& name() const { return name_; }

 protected:
  // Opens the descriptors (in_fd_, out_fd_); false with the reason when it cannot.
  virtual bool connect(std::string& reason) = 0;
  // Puts back what connect changed and closes what is the wire's own.
  virtual void disconnect() = 0;
  // DTR was lowered after the door raised it.
  virtual void hang_up() = 0;
  // DTR or RTS changed after the door first raised DTR.
  virtual void drive_lines(bool dtr, bool rts) {
    (void)dtr;
    (void)rts;
  }
  // Called at each transfer: a serial device reads its modem lines here, when they are due.
  virtual void follow_lines(int64_t now_us) { (void)now_us; }
  // A read or write failed with this error (not EAGAIN or EINTR): by default the carrier is gone.
  virtual void io_failed(int error) {
    (void)error;
    lose_carrier();
  }
  // Something the port reads of this wire changed (see changes()): news for the PC.
  void changed() {
    ++changes_;
    pc::outside_news();
  }

  int in_fd_ = -1, out_fd_ = -1;
  std::string peer_;
  bool up_ = false;          // the connection is up: carrier for a stream
  pc::ModemInputs lines_{};  // a serial device's modem lines as last read
  // Set by a serial device whose input marks the line's events (breaks) among the bytes.
  std::optional<LineMarks> line_marks_;

 private:
  enum class State { unopened, open, failed, closed };
  bool input_wanted() const;
  void read_some();
  void write_some();

  std::string label_;
  WireName name_;
  State state_ = State::unopened;
  std::optional<TelnetDecoder> telnet_;
  std::optional<RloginDecoder> rlogin_;
  // An rlogin line's first bytes may be keys the caller typed before the server answered the
  // handshake, left on the line for the door. They wait until the door first sends, its port set
  // up: a door's set-up clears whatever its UART holds, and these are no noise to clear.
  bool holding_ = false;
  std::optional<text::Utf8Decoder> utf8_;
  ClearHome clear_home_;  // with utf8_: the caller's terminal is a modern one
  std::string in_, out_;  // decoded input from in_pos_, encoded output from out_pos_
  size_t in_pos_ = 0, out_pos_ = 0;
  std::string scratch_;   // between the two decoders or encoders
  std::string unmarked_;  // a serial device's input without its marks
  unsigned breaks_ = 0;   // breaks from the far end the port has not taken yet
  std::string encoded_;
  bool out_is_socket_ = false;
  bool driving_ = false;  // the door has raised DTR once
  bool dtr_ = false, rts_ = false;
  bool readable_ = false, writable_ = false;
  int poll_in_ = -1, poll_out_ = -1;  // this wire's entries in the last poll
  int64_t last_transfer_us_ = INT64_MIN / 2;
  uint64_t changes_ = 1;  // never pc::SerialLine::kChangesUntold
};

// Every wire that exists now, in the order they were made.
const std::vector<Wire*>& wires_all();

// What a wire that waits for its caller does with the sysop's terminal meanwhile: the host
// loop hands it back (so the notice of the wait shows and Ctrl-C is a signal) and takes it
// over again afterwards.
void wire_wait_hooks(std::function<void()> begin, std::function<void()> end);
void wire_wait_begin();
void wire_wait_end();

// Reports on standard error, unless standard error is a wire: "zidivozo: LABEL=NAME: text", and
// in the run log. Asks stderr_among_wires() itself, since a wire may report before the host loop
// has told the reporter.
void wire_report(const Wire& wire, Report kind, const std::string& text);

}  // namespace host
