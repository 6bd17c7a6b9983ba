#include "pc/keyboard.h"

#include "pc/cpu.h"
#include "pc/machine.h"
#include "pc/timer.h"
#include "pc/wait.h"

namespace pc {
namespace {

// The BIOS ring of 16 words keeps one free to tell a full ring from an empty one.
constexpr int kSlots = kKeyboardBufferKeys + 1;
// A key poll is a wait sooner than a status poll: a program checks the keyboard once between the
// steps of whatever it does.
constexpr PollRule kEmptyCheck{2, true};

struct Keyboard {
  uint16_t keys[kSlots] = {};  // scan code high, character low
  int head = 0, tail = 0;      // next to read, next to write
  bool break_pending = false;
  bool break_held = false;
  PollRepeats empty_checks;  // checks that found nothing
};

Keyboard kb;

int waiting() {
  return (kb.tail - kb.head + kSlots) % kSlots;
}

uint16_t take() {
  uint16_t key = kb.keys[kb.head];
  kb.head = (kb.head + 1) % kSlots;
  outside_news();  // room for a key the wiring holds back
  return key;
}

}  // namespace

void bios_keyboard_int(Regs& regs) {
  dos_check_break();
  switch (ah(regs)) {
    case 0x00:
      while (waiting() == 0) {
        idle();
        dos_check_break();
      }
      regs.ax = take();
      break;
    case 0x01:
      if (waiting() == 0) {
        regs.zero = true;
        // A door polls an empty keyboard in a loop: the second empty check within one tick
        // sleeps instead of burning the CPU. A single check (between the steps of a timed wait)
        // answers at once, as the BIOS does.
        poll_answered(kb.empty_checks, kEmptyCheck, [] { return PollSeen{timer_ticks(), 0}; });
      } else {
        regs.zero = false;
        regs.ax = kb.keys[kb.head];
      }
      break;
    default:
      break;
  }
}

bool keyboard_push(uint8_t scan, uint8_t ch) {
  if (waiting() == kKeyboardBufferKeys) {
    wiring().beep();
    return false;
  }
  kb.keys[kb.tail] = hilo(scan, ch);
  kb.tail = (kb.tail + 1) % kSlots;
  return true;
}

bool keyboard_has_key() {
  return waiting() > 0;
}
int keyboard_free_slots() {
  return kKeyboardBufferKeys - waiting();
}

bool keyboard_take_ctrl_c() {
  if (waiting() == 0 || static_cast<uint8_t>(kb.keys[kb.head]) != 3) return false;
  take();
  return true;
}

void keyboard_ctrl_break() {
  Regs regs;
  int86(0x1B, regs);
}

void keyboard_hold_ctrl_break() {
  kb.break_held = true;
  keyboard_ctrl_break();
}

void bios_break_int(Regs&) {
  kb.break_pending = true;
}

bool keyboard_break_waiting() {
  return kb.break_pending || kb.break_held;
}

bool keyboard_break_held() {
  return kb.break_held;
}

void dos_check_break() {
  if (!kb.break_pending && !kb.break_held) return;
  kb.break_pending = false;
  Regs regs;
  int86(0x23, regs);
}

void keyboard_reset() {
  kb = Keyboard{};
}

}  // namespace pc
