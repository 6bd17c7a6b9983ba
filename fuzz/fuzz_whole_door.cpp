// The whole door on the virtual PC against a caller on COM1 whose bytes, pauses, carrier drops,
// CTS changes and stalls come from the input. However the caller behaves, the run must end (the
// caller hangs up when the input is used up), with the busy lock removed.
//
// Input, one operation a byte: 00h-EFh the caller types it; F0h-F7h a pause of 1-8 quarter
// seconds; F8h carrier off, F9h on; FAh CTS off, FBh on; FCh the line takes nothing, FDh it takes
// everything again; FEh the next byte is typed whatever it is; FFh a pause of 30 seconds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "game/entry.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/serial_line.h"
#include "pc/uart.h"
#include "support/fuzz_pc.h"

namespace {

constexpr int64_t kQuarterSecond = 250'000;
constexpr int64_t kLongPause = 30'000'000;
constexpr int64_t kMostPausing = 15LL * 60 * 1'000'000;  // of the caller's script, in all

class FuzzCaller : public pc::SerialLine {
 public:
  FuzzCaller(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  bool open() override { return true; }
  size_t receive(uint8_t* buffer, size_t max) override {
    play();
    size_t n = 0;
    while (n < max && !typed_.empty()) {
      buffer[n++] = typed_.front();
      typed_.pop_front();
    }
    return n;
  }
  size_t send_room() override {
    play();
    return stalled_ ? 0 : 4096;
  }
  void send(const uint8_t*, size_t n) override { received_ += n; }
  pc::ModemInputs inputs() override {
    play();
    return lines_;
  }
  void set_outputs(bool, bool) override {}

 private:
  // Carries out the script up to the PC's clock; once it is used up the caller hangs up.
  void play() {
    const int64_t now = pc::now_us();
    while (p_ < end_ && now >= next_at_) {
      const uint8_t op = *p_++;
      if (op < 0xF0) {
        typed_.push_back(op);
      } else if (op <= 0xF7) {
        pause(now, (op - 0xF0 + 1) * kQuarterSecond);
      } else if (op == 0xFE) {
        if (p_ < end_) typed_.push_back(*p_++);
      } else if (op == 0xFF) {
        pause(now, kLongPause);
      } else {
        switch (op) {
          case 0xF8:
            lines_.dcd = false;
            break;
          case 0xF9:
            lines_.dcd = true;
            break;
          case 0xFA:
            lines_.cts = false;
            break;
          case 0xFB:
            lines_.cts = true;
            break;
          case 0xFC:
            stalled_ = true;
            break;
          default:
            stalled_ = false;
            break;
        }
      }
    }
    if (p_ == end_ && now >= next_at_) lines_.dcd = false;
  }
  void pause(int64_t now, int64_t length) {
    if (paused_ + length > kMostPausing) return;
    paused_ += length;
    next_at_ = now + length;
  }

  const uint8_t* p_;
  const uint8_t* end_;
  int64_t next_at_ = 0;
  int64_t paused_ = 0;
  std::deque<uint8_t> typed_;
  pc::ModemInputs lines_{true, true, true, false};
  bool stalled_ = false;
  size_t received_ = 0;
};

std::string door_sys() {
  std::string lines[52];
  for (std::string& l : lines) l = "0";
  lines[0] = "COM1:";
  lines[1] = "19200";
  lines[2] = "8";
  lines[3] = "1";
  lines[4] = "38400";
  lines[5] = "Y";
  lines[6] = "N";
  lines[7] = "Y";
  lines[8] = "N";
  lines[9] = "FUZZ CALLER";
  lines[10] = "Anywhere, ST";
  lines[14] = "110";
  lines[18] = "45";
  lines[19] = "GR";
  lines[25] = "7";
  lines[37] = "Y";
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

void write(const char* name, const std::string& text) {
  fuzz_pc::write_file(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_pc::fresh_run();
  std::remove("doorbusy.fil");
  std::remove("roravoro.scr");
  std::remove("error.fil");
  write("game.cfg", "ZIDIVOZO!\r\nDOOR.SYS\r\nThe Fuzz Board\r\nFuzz Sysop\r\n");
  write("DOOR.SYS", door_sys());

  FuzzCaller caller(data, size);
  pc::uart_install(0x3F8, 4, pc::UartChip::i16550a, &caller);
  char program[] = "zidivozo";
  char config[] = "game.cfg";
  char* argv[] = {program, config, nullptr};
  pc::dos_run(game_main, 2, argv);

  if (std::FILE* lock = std::fopen("doorbusy.fil", "rb")) {
    std::fclose(lock);
    __builtin_trap();  // the busy lock outlived the run
  }
  pc::uart_reset_all();
  return 0;
}
