// What the serial layer's tests start from: a virtual PC with a UART at COM1 and a scripted modem
// behind it, the door's records fresh, the terminal layer attached and the run remote. Also a
// serial driver on int 14h that records every call and answers as the test says.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/regs.h"
#include "pc/uart.h"
#include "support/scripted_modem.h"
#include "support/virtual_pc.h"

namespace serial_test {

constexpr uint16_t kCom1 = 0x3F8;
constexpr int kCom1Irq = 4;

// The scripted modem, also noting when each byte from the door reached it (µs on the PC's clock).
class TimedModem : public testing_pc::ScriptedModem {
 public:
  void send(const uint8_t* data, size_t n) override;
  std::vector<int64_t> sent_at;
};

class SerialTest : public ::testing::Test {
 protected:
  SerialTest();
  ~SerialTest() override;

  // A UART on this base and line with the modem behind it.
  void install_uart(pc::UartChip chip = pc::UartChip::i16550a, uint16_t base = kCom1,
                    int irq = kCom1Irq);
  // com_open of a remote run on this COM number.
  void open(int16_t com_number = 1);
  // Safe points for the UART and com_isr to move bytes; the clock stands still.
  void pump(int times = 8);
  // Timer interrupts delivered, with the PC idling in between.
  void run_ticks(int n);
  double seconds() const;
  uint8_t uart_in(uint16_t reg) const;

  testing_pc::VirtualPc machine;
  TimedModem modem;
};

// A serial driver at int 14h: every call's AX and DX is recorded, then answered by `answer`
// (which sees the registers as called and leaves its results in them).
struct DriverCall {
  uint16_t ax, dx;
  bool operator==(const DriverCall&) const = default;
};
std::ostream& operator<<(std::ostream& os, const DriverCall& call);

struct RecordingDriver {
  RecordingDriver();
  ~RecordingDriver();
  std::vector<DriverCall> calls;
  std::function<void(pc::Regs&)> answer;
  // The calls since the last take, and the record cleared.
  std::vector<DriverCall> take();
};

// Answers of a present driver, for tests to start from.
void answer_as_fossil(pc::Regs& r);     // 1C00h accepted, nothing waiting, carrier and CTS on
void answer_as_multiport(pc::Regs& r);  // "DIGI", room to send, nothing waiting, carrier on

}  // namespace serial_test
