// Any bytes as the two texts a PORT setting is looked for in, against a serial driver whose
// answers also come from the input: the parser must stay inside its scratch and the driver's
// name text whatever the setting looks like, and the PC's cards must sit where the door looks.
//
// Input: one byte for the driver (bit 0 a FOSSIL answering 1C00h, bit 1 one answering 0400h, bit 2
// a multiport driver, the next four bits where its name starts in "DIGI BOARD"), then the first
// text up to a NUL, then the second.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/uart_jumpers.h"
#include "pc/cpu.h"
#include "pc/regs.h"
#include "serial/com_port.h"
#include "serial/com_setup.h"
#include "serial/serial_reset.h"
#include "setting/port_setting.h"
#include "state/door_state.h"
#include "support/fuzz_pc.h"

namespace {

uint8_t driver_kind = 0;
constexpr char kName[] = "DIGI BOARD";

void fuzz_driver(pc::Regs& r) {
  if ((r.ax == 0x1C00 && (driver_kind & 1)) || (r.ax == 0x0400 && (driver_kind & 2))) r.ax = 0x1954;
  if (r.ax == 0x06FF && (driver_kind & 4)) r.es_bx = kName + (driver_kind >> 3) % sizeof kName;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz_pc::ensure_powered_on();
  pc::set_vector(0x14, fuzz_driver);
  driver_kind = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t nul = rest.find('\0');
  const std::string first = rest.substr(0, nul);
  const std::string second = nul == std::string::npos ? "" : rest.substr(nul + 1);

  door_state_reset();
  serial_reset();
  const int16_t result = com_parse_port_setting(first.c_str(), second.c_str());
  if (result != DOOR_OPEN_OK && result != DOOR_OPEN_PORT_SYNTAX && result != DOOR_OPEN_NO_DRIVER)
    __builtin_trap();
  // A refused setting always makes the run local; a taken UART setting names a real line.
  if (result != DOOR_OPEN_OK && !door_state.local_mode) __builtin_trap();
  if (com_port.port_given && com_port.irq > 15) __builtin_trap();
  // The PC's jumpers read the program's setting (the second text) by the same rule: a UART the
  // door took from it has a card at its address and line.
  if (com_port.port_given && port_setting_read(first.c_str()).form == PortSettingForm::absent) {
    bool card = false;
    for (const host::UartJumper& u : host::uart_jumpers(second.c_str()))
      card = card || (u.base == com_port.uart_base && u.irq == com_port.irq && u.com >= 0);
    if (!card) __builtin_trap();
  }
  return 0;
}
