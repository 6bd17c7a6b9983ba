#include "pc/uart.h"

#include <algorithm>

#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/pic.h"
#include "pc/serial_card.h"
#include "pc/timer.h"
#include "pc/wait.h"

namespace pc {
namespace {

constexpr int kFifoBytes = 16;
// The clock the divisor divides, sixteen times the bit rate.
constexpr int64_t kUartClockHz = 1'843'200;
// A character on the line: start bit, eight data bits, stop bit, as a BBS leaves the line.
constexpr int64_t kBitsPerCharacter = 10;

struct Uart {
  uint16_t base = 0;
  int irq = 0;
  UartChip chip = UartChip::i16550a;
  SerialLine* line = nullptr;
  bool first_access_done = false;
  bool line_open = false;  // opened, and it opened

  uint8_t ier = 0, lcr = 0, mcr = 0, scr = 0;
  uint16_t divisor = 12;
  bool fifo_on = false;
  uint8_t rx_trigger = 1;

  uint8_t rx[kFifoBytes] = {};
  int rx_head = 0, rx_count = 0;
  int64_t rx_full_since_us = -1;  // the receiver had no room from then on; -1 while it has
  // A byte that came while the receiver had no room: on the chip the overrun loses it; here it
  // waits in the shift register for room, and the line keeps the rest (see take_received).
  bool shift_full = false;
  uint8_t shift = 0;
  uint8_t lsr_errors = 0;  // overrun and break, until the line status is read
  uint8_t tx[kFifoBytes] = {};
  int tx_head = 0, tx_count = 0;
  bool thre_pending = false;  // the transmitter-empty cause, until IIR shows it or THR is written

  ModemInputs inputs;
  uint8_t msr_deltas = 0;
  bool irq_asserted = false;

  // The line's count of changes when the last poll left nothing on it to take, or to retry.
  bool line_settled = false;
  uint64_t line_changes = 0;
  PollRepeats status_polls;  // a program waiting on a status register
};

Uart uarts[kMaxUarts];
int uart_count = 0;
// The UARTs whose line is open, the only ones a safe point polls.
Uart* with_line[kMaxUarts];
int with_line_count = 0;
int drivers[16] = {};  // on each interrupt line, how many UARTs drive it

bool has_fifo(const Uart& u) {
  return u.chip == UartChip::i16550a;
}
int fifo_size(const Uart& u) {
  return u.fifo_on ? kFifoBytes : 1;
}

uint8_t msr_lines(const ModemInputs& in) {
  return static_cast<uint8_t>((in.cts ? kMsrCts : 0) | (in.dsr ? kMsrDsr : 0) |
                              (in.ri ? kMsrRing : 0) | (in.dcd ? kMsrDcd : 0));
}

// The cause IIR shows now, by priority; kIirNonePending when there is none.
uint8_t pending_cause(const Uart& u) {
  if ((u.ier & kIerLineStatus) && u.lsr_errors) return kIirLineStatus;
  if ((u.ier & kIerReceivedData) && u.rx_count > 0) {
    if (!u.fifo_on || u.rx_count >= u.rx_trigger) return kIirReceivedData;
    // Fewer bytes than the trigger level and nothing more coming at once: the character time-out.
    return kIirReceivedData | kIirFifoTimeout;
  }
  if ((u.ier & kIerTxEmpty) && u.thre_pending) return kIirTxEmpty;
  if ((u.ier & kIerModemStatus) && u.msr_deltas) return kIirModemStatus;
  return kIirNonePending;
}

// The interrupt output of this UART, gated onto the bus by OUT2. UARTs that share a line share
// it as a wired OR: the line is active while any of them drives it.
void update_irq(Uart& u) {
  const bool asserted = (u.mcr & kMcrOut2) && pending_cause(u) != kIirNonePending;
  // Its own output unchanged leaves the line as the others drive it.
  if (asserted == u.irq_asserted) return;
  u.irq_asserted = asserted;
  int& n = drivers[u.irq];
  if (asserted && n++ == 0) pic_raise(u.irq);
  if (!asserted && --n == 0) pic_withdraw(u.irq);
}

bool line_usable(const Uart& u) {
  return u.line != nullptr && u.line_open;
}

void drive_outputs(Uart& u) {
  if (line_usable(u)) u.line->set_outputs(u.mcr & kMcrDtr, u.mcr & kMcrRts);
}

// The modem lines as the far end drives them now; a delta bit only for a real change, and the
// ring's only for its trailing edge.
void follow_inputs(Uart& u) {
  ModemInputs now = line_usable(u) ? u.line->inputs() : ModemInputs{};
  uint8_t before = msr_lines(u.inputs), after = msr_lines(now);
  if (before == after) return;
  if ((before ^ after) & kMsrCts) u.msr_deltas |= kMsrDeltaCts;
  if ((before ^ after) & kMsrDsr) u.msr_deltas |= kMsrDeltaDsr;
  if ((before ^ after) & kMsrDcd) u.msr_deltas |= kMsrDeltaDcd;
  if ((before & kMsrRing) && !(after & kMsrRing)) u.msr_deltas |= kMsrRingEnded;
  u.inputs = now;
  serial_moved();
}

// What the line takes leaves the transmitter; once it is empty, the transmitter-empty cause.
void transmit(Uart& u) {
  if (u.tx_count == 0) return;
  size_t room = line_usable(u) ? u.line->send_room() : static_cast<size_t>(u.tx_count);
  int n = static_cast<int>(std::min(room, static_cast<size_t>(u.tx_count)));
  if (n == 0) return;
  uint8_t out[kFifoBytes];
  for (int i = 0; i < n; ++i) out[i] = u.tx[(u.tx_head + i) % kFifoBytes];
  if (line_usable(u)) u.line->send(out, static_cast<size_t>(n));
  u.tx_head = (u.tx_head + n) % kFifoBytes;
  u.tx_count -= n;
  if (u.tx_count == 0) u.thre_pending = true;
  serial_moved();
}

void push_received(Uart& u, uint8_t byte) {
  u.rx[(u.rx_head + u.rx_count++) % kFifoBytes] = byte;
}

// How long one character takes on the line at the rate the divisor sets.
int64_t character_us(const Uart& u) {
  const int64_t divisor = u.divisor ? u.divisor : 0x10000;
  return kBitsPerCharacter * divisor * 16 * 1'000'000 / kUartClockHz;
}

// The receiver takes what fits; the rest waits on the line's side. A wire hands over a burst at
// once, where a line brings one character after the other: so a byte only counts as arriving
// with no room once the receiver has been full for a character's time (a program that leaves
// its UART unserved that long overruns a chip too). Then the overrun is set; the byte is kept
// for when there is room, and nothing the caller typed is lost to the model's timing.
void take_received(Uart& u) {
  if (!line_usable(u)) return;
  if (u.shift_full && u.rx_count < fifo_size(u)) {
    push_received(u, u.shift);
    u.shift_full = false;
  }
  int room = fifo_size(u) - u.rx_count;
  if (room > 0 && !u.shift_full) {
    uint8_t in[kFifoBytes];
    size_t got = u.line->receive(in, static_cast<size_t>(room));
    for (size_t i = 0; i < got; ++i) push_received(u, in[i]);
    if (got) serial_moved();
    room -= static_cast<int>(got);
  }
  if (room > 0) {
    u.rx_full_since_us = -1;
    return;
  }
  const int64_t now = now_us();
  if (u.rx_full_since_us < 0) u.rx_full_since_us = now;
  if (u.shift_full || now - u.rx_full_since_us < character_us(u)) return;
  if (u.line->receive(&u.shift, 1) == 1) {
    u.shift_full = true;
    u.lsr_errors |= kLsrOverrun;
    serial_moved();
  }
}

// A break the far end sent shows in the line status. The chip also puts a NUL into the receiver;
// the model does not, so that a break never reaches the program as a byte the caller typed.
bool take_break(Uart& u) {
  if (!line_usable(u) || !u.line->take_break()) return false;
  u.lsr_errors |= kLsrBreak;
  serial_moved();
  return true;
}

void poll_line(Uart& u) {
  if (!line_usable(u)) return;
  const uint64_t changes = u.line->changes();
  if (u.line_settled && changes != SerialLine::kChangesUntold && changes == u.line_changes) return;
  // Every change below counts as a move; with none, the request stands as the last access left
  // it.
  const uint64_t before = serial_moves();
  const bool took_break = take_break(u);
  take_received(u);
  // Settled: no further break may wait, and the receiver kept room, so the line has no byte left.
  // A transmitter still full waits for room to open, which the line counts as a change.
  u.line_settled = !took_break && u.rx_count < fifo_size(u) && !u.shift_full;
  u.line_changes = changes;
  transmit(u);
  follow_inputs(u);
  if (serial_moves() != before) update_irq(u);
}

void clear_rx(Uart& u) {
  u.rx_head = u.rx_count = 0;
  u.rx_full_since_us = -1;
}
void clear_tx(Uart& u) {
  u.tx_head = u.tx_count = 0;
  u.thre_pending = true;
}

// The port is first used: its line is opened (a line that waits for its caller waits here).
void first_access(Uart& u) {
  if (u.first_access_done) return;
  u.first_access_done = true;
  u.line_open = u.line != nullptr && u.line->open();
  if (u.line_open) {
    with_line[with_line_count++] = &u;
    outside_news();  // a line to look at from now on
  }
  follow_inputs(u);
  u.msr_deltas = 0;  // the lines as found are the start, not a change
  // DTR and RTS are left as the BBS left them until the door changes them: a modem that is on
  // line must not be hung up by a door that only looks at the port.
}

uint8_t iir_value(const Uart& u) {
  return static_cast<uint8_t>(pending_cause(u) | (u.fifo_on ? kIirFifosOn : 0));
}

uint8_t lsr_value(const Uart& u) {
  uint8_t v = u.lsr_errors;
  if (u.rx_count > 0) v |= kLsrDataReady;
  if (u.tx_count == 0) v |= kLsrThrEmpty | kLsrTxIdle;
  return v;
}

uint8_t msr_value(const Uart& u) {
  return static_cast<uint8_t>(msr_lines(u.inputs) | u.msr_deltas);
}

// Status reads (of any status register, in any order) within one tick with nothing moving in
// between are one poll that found nothing: a wait. Reads a tick or more apart (the timer's
// carrier watch) are no such wait and start the count again. A wait answers what it found.
template <typename Read>
uint8_t status_read(Uart& u, Read read) {
  const auto seen = [] { return PollSeen{timer_ticks(), serial_moves()}; };
  poll_answered(u.status_polls, kTickPoll, seen);
  return read(u);
}

uint8_t uart_in(void* device, uint16_t port) {
  Uart& u = *static_cast<Uart*>(device);
  first_access(u);
  uint8_t v = 0xFF;
  switch (port - u.base) {
    case kUartRbr:
      if (u.lcr & kLcrDlab) {
        v = static_cast<uint8_t>(u.divisor);
        break;
      }
      v = u.rx_count > 0 ? u.rx[u.rx_head] : 0;
      if (u.rx_count > 0) {
        u.rx_head = (u.rx_head + 1) % kFifoBytes;
        --u.rx_count;
        u.rx_full_since_us = -1;
        serial_moved();
      }
      take_received(u);
      break;
    case kUartIer:
      v = (u.lcr & kLcrDlab) ? static_cast<uint8_t>(u.divisor >> 8) : u.ier;
      break;
    case kUartIir:
      v = status_read(u, iir_value);
      // Reading IIR while it shows the transmitter empty clears that cause.
      if ((v & (kIirNonePending | kIirCauseMask | kIirFifoTimeout)) == kIirTxEmpty) {
        u.thre_pending = false;
        serial_moved();
      }
      break;
    case kUartLcr:
      v = u.lcr;
      break;
    case kUartMcr:
      v = u.mcr;
      break;
    case kUartLsr:
      v = status_read(u, lsr_value);
      u.lsr_errors = 0;  // reading the line status clears its errors and their interrupt
      break;
    case kUartMsr:
      // The lines as they are now; while owed ticks are delivered, as they were.
      if (!outside_held()) follow_inputs(u);
      v = status_read(u, msr_value);
      u.msr_deltas = 0;
      break;
    case kUartScr:
      v = u.chip == UartChip::i8250 ? 0xFF : u.scr;
      break;
  }
  update_irq(u);
  return v;
}

void uart_out(void* device, uint16_t port, uint8_t value) {
  Uart& u = *static_cast<Uart*>(device);
  first_access(u);
  switch (port - u.base) {
    case kUartThr:
      if (u.lcr & kLcrDlab) {
        u.divisor = static_cast<uint16_t>((u.divisor & 0xFF00) | value);
        break;
      }
      u.thre_pending = false;
      // A byte written to a full transmitter replaces the last one, as on the chip.
      if (u.tx_count == fifo_size(u)) --u.tx_count;
      u.tx[(u.tx_head + u.tx_count++) % kFifoBytes] = value;
      serial_moved();
      transmit(u);
      break;
    case kUartIer:
      if (u.lcr & kLcrDlab) {
        u.divisor = static_cast<uint16_t>((u.divisor & 0x00FF) | value << 8);
        break;
      }
      u.ier = value & 0x0F;
      // Enabling the transmitter-empty interrupt while the holding register is empty raises it
      // (again): the kick that starts output relies on it.
      if ((u.ier & kIerTxEmpty) && u.tx_count == 0) u.thre_pending = true;
      break;
    case kUartFcr:
      if (!has_fifo(u)) break;  // an 8250 or 16450 has no such register
      if (bool on = value & kFcrEnable; on != u.fifo_on) {
        u.fifo_on = on;
        clear_rx(u);
        clear_tx(u);
      }
      if (value & kFcrClearRx) clear_rx(u);
      if (value & kFcrClearTx) clear_tx(u);
      static constexpr uint8_t kTriggers[4] = {1, 4, 8, 14};
      u.rx_trigger = kTriggers[value >> 6];
      take_received(u);
      break;
    case kUartLcr:
      u.lcr = value;
      break;
    case kUartMcr:
      if (((u.mcr ^ value) & (kMcrDtr | kMcrRts)) != 0) {
        u.mcr = value & 0x1F;
        drive_outputs(u);
      } else {
        u.mcr = value & 0x1F;
      }
      break;
    case kUartScr:
      u.scr = value;
      break;
    default:
      break;  // LSR and MSR are read-only
  }
  update_irq(u);
}

// The UARTs as one card of the PC.
class UartCard : public SerialCard {
 public:
  // Polls the UARTs whose line is open; true when a line must be looked at again at the next
  // safe point, news or not: it cannot tell its changes, or the last look left bytes on it.
  bool poll() override {
    bool every_time = false;
    for (int i = 0; i < with_line_count; ++i) {
      Uart& u = *with_line[i];
      poll_line(u);
      if (!u.line_settled || u.line_changes == SerialLine::kChangesUntold) every_time = true;
    }
    return every_time;
  }
  // What a UART received stands in its own receiver, for the program's reads of the port.
  bool input_waiting() const override { return false; }
  // Bytes in a transmitter, or a transmit routine still asking for the transmitter.
  bool output_waiting() const override {
    for (int i = 0; i < uart_count; ++i) {
      const Uart& u = uarts[i];
      if (!line_usable(u)) continue;
      if (u.tx_count > 0 || ((u.ier & kIerTxEmpty) && (u.mcr & kMcrOut2))) return true;
    }
    return false;
  }
  void reset() override { uart_reset_all(); }
};

UartCard card;

}  // namespace

void uart_install(uint16_t base, int irq, UartChip chip, SerialLine* line) {
  if (uart_count == kMaxUarts || irq < 0 || irq > 15) return;
  Uart& u = uarts[uart_count++];
  u = Uart{};
  u.base = base;
  u.irq = irq;
  u.chip = chip;
  u.line = line;
  u.thre_pending = false;
  io_map(base, static_cast<uint16_t>(base + 7), &u, uart_in, uart_out);
  serial_card_plug(card);
}

void uart_rewire(SerialLine* from, SerialLine* to) {
  for (int i = 0; i < uart_count; ++i) {
    Uart& u = uarts[i];
    if (u.line == from && !u.first_access_done) u.line = to;
  }
}


CarrierOutlook uart_carrier_outlook(uint16_t base) {
  for (int i = 0; i < uart_count; ++i) {
    const Uart& u = uarts[i];
    if (u.base != base) continue;
    // Not used yet: its first read opens the line, and what that finds is not known.
    if (!u.first_access_done) return CarrierOutlook::changing;
    return line_carrier_outlook(line_usable(u) ? u.line : nullptr);
  }
  return CarrierOutlook::changing;  // whatever answers there
}

void uart_reset_all() {
  for (int i = 0; i < uart_count; ++i) uarts[i] = Uart{};
  uart_count = 0;
  with_line_count = 0;
  for (int& n : drivers) n = 0;
}

}  // namespace pc
