#include "serial_fixture.h"

#include <ostream>

#include "pc/cpu.h"
#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/timer.h"
#include "pc/wait.h"
#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_setup.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "term/upcalls.h"

namespace serial_test {

void TimedModem::send(const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) sent_at.push_back(pc::now_us());
  ScriptedModem::send(data, n);
}

SerialTest::SerialTest() {
  testing_pc::reset_door_records();
  term_attach();
  door_state.local_mode = 0;
  door_state.display_on = 1;
}

SerialTest::~SerialTest() {
  if (com_port.hooks_installed) {
    door_state.must_end = 1;  // no drain of what a test left queued
    com_close();
  }
}

void SerialTest::install_uart(pc::UartChip chip, uint16_t base, int irq) {
  pc::uart_install(base, irq, chip, &modem);
}

void SerialTest::open(int16_t com_number) {
  door_state.com_number = com_number;
  com_open(com_number);
}

void SerialTest::pump(int times) {
  for (int i = 0; i < times; ++i) pc::safe_point();
}

void SerialTest::run_ticks(int n) {
  const uint64_t until = pc::timer_ticks() + static_cast<uint64_t>(n);
  while (pc::timer_ticks() < until) pc::idle();
}

double SerialTest::seconds() const {
  return static_cast<double>(machine.wiring.now()) / testing_pc::kSecond;
}

uint8_t SerialTest::uart_in(uint16_t reg) const {
  return pc::inb(static_cast<uint16_t>(com_port.uart_base + reg));
}

std::ostream& operator<<(std::ostream& os, const DriverCall& call) {
  char text[32];
  std::snprintf(text, sizeof text, "{%04Xh, %u}", call.ax, call.dx);
  return os << text;
}

namespace {

RecordingDriver* current_driver = nullptr;

void recording_int14(pc::Regs& r) {
  current_driver->calls.push_back({r.ax, r.dx});
  if (current_driver->answer) current_driver->answer(r);
}

}  // namespace

RecordingDriver::RecordingDriver() {
  current_driver = this;
  pc::set_vector(0x14, recording_int14);
}

RecordingDriver::~RecordingDriver() {
  pc::set_vector(0x14, nullptr);
  current_driver = nullptr;
}

std::vector<DriverCall> RecordingDriver::take() {
  std::vector<DriverCall> taken;
  taken.swap(calls);
  return taken;
}

void answer_as_fossil(pc::Regs& r) {
  switch (pc::ah(r)) {
    case 0x1C:
      r.ax = 0x1954;
      break;
    case 0x03:
      r.ax = 0x6098;  // room to send, output empty; DCD, CTS
      break;
    case 0x0C:
      r.ax = 0xFFFF;
      break;
    default:
      break;
  }
}

void answer_as_multiport(pc::Regs& r) {
  static const char kName[] = "DIGI multiport";
  switch (pc::ah(r)) {
    case 0x06:
      r.es_bx = kName;
      break;
    case 0x03:
      r.ax = 0x2091;  // room to send; DCD, CTS, DTR
      break;
    case 0x05:
      r.ax = 0x0090;
      break;
    case 0x0A:
      r.ax = 0;
      break;
    case 0x12:
      r.ax = 1000;
      break;
    case 0x01:
      r.ax = 0x0000;
      break;
    default:
      break;
  }
}

}  // namespace serial_test
