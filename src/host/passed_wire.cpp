#include "host/passed_wire.h"

#include <unistd.h>

#include "host/report/stderr_report.h"
#include "host/wire/stderr_wire.h"
#include "host/wire/wire_make.h"
#include "pc/uart.h"

namespace host {
namespace {

// Puts this wire behind every UART that had COM1's, and in COM1's place.
void rewire_com1(WireSet& set, Wire* wire) {
  if (set.com[0]) pc::uart_rewire(set.com[0], wire);
  set.com[0] = wire;
}

}  // namespace

Wire* wire_set_pass_com1(WireSet& set, const MachineConfig& config, int handle, bool telnet) {
  const std::optional<WireName>& sysop = config.com[0];
  const bool options = sysop && sysop->kind == WireKind::door32;
  WireName name;
  name.kind = WireKind::fd;
  name.fd = handle;
  name.telnet = (telnet && isatty(handle) != 1) || (options && sysop->telnet);
  name.utf8 = options && sysop->utf8;
  name.text =
      "fd:" + std::to_string(handle) + (name.telnet ? ",telnet" : "") + (name.utf8 ? ",utf8" : "");
  set.wires.push_back(wire_make("DOOR32.SYS", name));
  Wire* passed = set.wires.back().get();
  rewire_com1(set, passed);
  return passed;
}

void wire_set_no_com1_line(WireSet& set, const std::string& why) {
  rewire_com1(set, nullptr);
  const std::string line = why +
                           "; name the caller's wire in ZIDIVOZO_COM1, such as "
                           "ZIDIVOZO_COM1=stdio for a door on standard I/O";
  if (stderr_among_wires())
    report_to_log(Report::failure, line.c_str());
  else
    report(Report::failure, line.c_str());
}

}  // namespace host
