// What stands behind a serial port of the PC (a UART, or a port of a serial driver): bytes both
// ways and the modem's control lines. The host wires it to a serial device, a socket or standard
// I/O; tests wire it to a scripted modem.
//
// Every call is made at a safe point of the PC and must not wait, except open(). A line buffers
// on its own side, so that receive() and send() are cheap enough to be called on every poll.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

// Ports 0-9 of a serial driver (FOSSIL or multiport), each with a line of its own.
constexpr int kDriverPorts = 10;

// The modem status lines as the far end drives them.
struct ModemInputs {
  bool dcd = false;  // carrier detect
  bool cts = false;  // clear to send
  bool dsr = false;  // data set ready
  bool ri = false;   // ring indicator
};

// What a check of a port's carrier will find while the PC sleeps: the carrier as it is now, on
// or off until something wakes the PC, or not known (a line whose modem inputs change unseen).
enum class CarrierOutlook : uint8_t { steady_on, steady_off, changing };

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // Called once, when the port is first used. A line that waits for its caller waits here. False
  // when it cannot be opened (the line has said why); the port then shows no carrier and sends
  // nowhere.
  virtual bool open() = 0;
  // Up to max bytes that came from the far end, without waiting; how many.
  virtual size_t receive(uint8_t* buffer, size_t max) = 0;
  // How many bytes the line takes now. While it is 0 the line cannot take more (back-pressure),
  // and the port's transmitter stays busy.
  virtual size_t send_room() = 0;
  // At most send_room() bytes.
  virtual void send(const uint8_t* data, size_t n) = 0;
  virtual ModemInputs inputs() = 0;
  // DTR and RTS as the port drives them. Lowering DTR hangs a modem up.
  virtual void set_outputs(bool dtr, bool rts) = 0;
  // Whether the modem inputs change only with something that wakes a sleeping PC (bytes, an end
  // of file, a hang-up): then a PC may sleep through the carrier checks of such a line. A line
  // whose inputs may change unseen (a modem's DCD on a serial device) must be looked at.
  virtual bool inputs_change_with_events() { return false; }
  // True once for each break the far end sent (a serial break, a telnet BREAK) since last asked.
  virtual bool take_break() { return false; }
  // A count that goes up whenever what a port reads of the line may have changed: bytes or a
  // break came, the modem inputs moved, room to send opened, the line opened or closed. A port
  // that took in everything when it last looked need not look again while the count stands, so
  // a safe point of a busy PC costs next to nothing. A line that counts also tells the PC of each
  // change (outside_news()). kChangesUntold: the line cannot tell, and is looked at every time.
  static constexpr uint64_t kChangesUntold = 0;
  virtual uint64_t changes() { return kChangesUntold; }
};

// The outlook of a line's carrier (null: no line, which shows none for good).
CarrierOutlook line_carrier_outlook(SerialLine* line);

}  // namespace pc
