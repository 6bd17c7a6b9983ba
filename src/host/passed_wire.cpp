#include "host/passed_wire.h"

#include <string>

#include "host/report/stderr_report.h"
#include "host/wire/stderr_wire.h"
#include "host/wire/wire_make.h"
#include "pc/uart.h"

namespace host {

Wire* wire_set_pass_com1(WireSet& set, int handle, bool telnet) {
  Wire* before = set.com[0];
  if (handle < 0) {
    if (before) pc::uart_rewire(before, nullptr);
    set.com[0] = nullptr;
    const char* line =
        "COM1: the BBS passed no connection in DOOR32.SYS (comm handle -1); name the caller's "
        "wire in ZIDIVOZO_COM1, such as ZIDIVOZO_COM1=stdio for a door on standard I/O";
    if (stderr_among_wires())
      report_to_log(Report::failure, line);
    else
      report(Report::failure, line);
    return nullptr;
  }
  WireName name;
  name.kind = WireKind::fd;
  name.fd = handle;
  name.telnet = telnet;
  name.text = "fd:" + std::to_string(handle) + (telnet ? ",telnet" : "");
  set.wires.push_back(wire_make("DOOR32.SYS", name));
  Wire* passed = set.wires.back().get();
  if (before) pc::uart_rewire(before, passed);
  set.com[0] = passed;
  return passed;
}

}  // namespace host
