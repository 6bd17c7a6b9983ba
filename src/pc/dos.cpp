// DOS itself: the int 21h functions, the environment, program execution and program termination.
// The files are in dos_files.cpp.
#include "pc/dos.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "pc/ansi_console.h"
#include "pc/cpu.h"
#include "pc/dos_files.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/serial_card.h"
#include "pc/sudden_end.h"
#include "pc/wait.h"

namespace pc {
namespace {

struct Dos {
  // Variables set (or taken out, nullopt) over the host's environment.
  std::map<std::string, std::optional<std::string>> environment;
  std::vector<ExitHook> exit_hooks;
  bool ending = false;  // dos_exit has begun; its code is the program's
  int exit_code = 0;
};

Dos dos;

// DOS looks for a Ctrl-C typed ahead before each character it writes to the console.
void console_output(uint8_t ch) {
  if (keyboard_take_ctrl_c()) {
    Regs regs;
    int86(0x23, regs);
  }
  ansi_console_put(ch);
}

void write_to_handle(Regs& regs) {
  const auto* bytes = static_cast<const uint8_t*>(regs.ds_dx);
  uint16_t count = regs.cx;
  if (regs.bx != 1 && regs.bx != 2) {
    uint16_t written = 0;
    int rc = dos_file_write(regs.bx, bytes, count, written);
    regs.carry = rc != kDosOk;
    regs.ax = regs.carry ? static_cast<uint16_t>(rc) : written;
    return;
  }
  if (count > 0 && !bytes) {
    regs.carry = true;
    regs.ax = kDosAccessDenied;
    return;
  }
  // What the program writes to its standard output handles may be redirected by the host; the
  // console's own output (function 02h, the screen's escape sequences) stays on the screen.
  for (uint16_t i = 0; i < count; ++i) {
    wiring().standard_output(bytes[i]);
    console_output(bytes[i]);
  }
  regs.carry = false;
  regs.ax = count;
}

// While another program runs, the PC stands still, its interrupts with it: what the program sent
// to its serial lines just before would reach the caller only afterwards. So it gets a moment to
// go out first, bounded, as a line that takes nothing (or a Ctrl-Break) must not hold the start.
constexpr int64_t kExecDrainUs = 2'000'000;
constexpr uint32_t kExecDrainStepMs = 10;

void drain_serial_output() {
  const int64_t until = now_us() + kExecDrainUs;
  while (serial_cards_output_waiting() && !keyboard_break_waiting() && now_us() < until)
    delay_ms(kExecDrainStepMs);
}

}  // namespace

void dos_int(Regs& regs) {
  dos_check_break();
  switch (ah(regs)) {
    case 0x02:
      console_output(dl(regs));
      set_al(regs, dl(regs));
      break;
    case 0x25:
      set_vector(al(regs), regs.vector);
      break;
    case 0x2A: {
      LocalTime t = wiring().local_time();
      regs.cx = static_cast<uint16_t>(t.year);
      set_dh(regs, static_cast<uint8_t>(t.month));
      set_dl(regs, static_cast<uint8_t>(t.day));
      set_al(regs, static_cast<uint8_t>(t.weekday));
      break;
    }
    case 0x2C: {
      LocalTime t = wiring().local_time();
      set_ch(regs, static_cast<uint8_t>(t.hour));
      set_cl(regs, static_cast<uint8_t>(t.minute));
      set_dh(regs, static_cast<uint8_t>(t.second));
      set_dl(regs, static_cast<uint8_t>(t.hundredths));
      break;
    }
    case 0x35:
      regs.vector = get_vector(al(regs));
      break;
    case 0x40:
      write_to_handle(regs);
      break;
    default:
      regs.carry = true;
      regs.ax = kDosInvalidFunction;
      break;
  }
}

// A write is an int 21h call, as the C library makes it, so that hooks in front of DOS see it.
int dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& written) {
  Regs regs;
  set_ah(regs, 0x40);
  regs.bx = handle;
  regs.cx = count;
  regs.ds_dx = buffer;
  int86(0x21, regs);
  written = regs.carry ? 0 : regs.ax;
  return regs.carry ? regs.ax : kDosOk;
}

bool dos_getenv(const char* name, std::string& value) {
  value.clear();
  if (!name) return false;
  if (auto own = dos.environment.find(name); own != dos.environment.end()) {
    if (own->second) value = *own->second;
    return own->second.has_value();
  }
  const char* v = std::getenv(name);
  if (v) value = v;
  return v != nullptr;
}

void dos_setenv(const std::string& name, const std::string& value) {
  dos.environment[name] = value;
}

void dos_unsetenv(const std::string& name) {
  dos.environment[name] = std::nullopt;
}

int dos_exec(const std::string& path) {
  safe_point();
  dos_check_break();
  drain_serial_output();
  return wiring().run_program(path);
}

void dos_at_exit(ExitHook hook) {
  if (hook) dos.exit_hooks.push_back(hook);
}

void dos_exit(int code) {
  // A hook that ends the program again does not start the ending over: the hooks not yet run
  // still run once each, and the first code stands.
  if (!dos.ending) {
    dos.ending = true;
    dos.exit_code = code;
  }
  while (!dos.exit_hooks.empty()) {
    ExitHook hook = dos.exit_hooks.back();
    dos.exit_hooks.pop_back();
    hook();
  }
  dos_close_all();
  throw ProgramEnd{dos.exit_code};
}

void dos_ctrl_c_int(Regs&) {
  dos_exit(1);
}

int dos_run(int (*entry)(int, char**), int argc, char** argv) {
  dos.ending = false;
  int code = 0;
  try {
    dos_exit(entry(argc, argv));
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  dos.ending = false;
  return code;
}

void dos_reset() {
  dos_close_all();
  dos_share_load(true);
  sudden_end_reset();
  dos = Dos{};
}

}  // namespace pc
