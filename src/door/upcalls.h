// What the door layer asks of the machine it runs on, which it cannot reach itself: the program's
// wiring fills these in before the run. Each may be null (a machine that never names COM1's wire,
// or that has no connection to hand it).
#pragma once

struct DoorUpcalls {
  // Whether the sysop named the wire behind COM1: the caller is then on it, whatever a drop file
  // says of the line.
  bool (*com1_wire_named)() = nullptr;
  // The connection the BBS passed in its drop file, put behind COM1 and opened when the door first
  // uses the port: a descriptor, which the file says speaks telnet or not.
  void (*com1_wire_passed)(int handle, bool telnet) = nullptr;
  // The run has no line for its caller, for this reason: it is said to the sysop with how to name
  // the caller's wire, and COM1 has nothing behind it (no carrier).
  void (*com1_no_line)(const char* why) = nullptr;
  // The run's line is settled, just before the port is set up: a local run uses no wire, so the
  // machine may give the local screen a terminal that a wire would otherwise have had.
  void (*line_settled)(bool local_run) = nullptr;
};

extern DoorUpcalls door_upcalls;
