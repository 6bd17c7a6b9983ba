// The run's story, as the run log and standard error tell it: its start (the command and the
// folder), the drop file with the caller and the line, the caller connected, every failure and
// notice of the door, and its end with the reason and the exit code.
#pragma once
#include <string>
#include <vector>

#include "host/uart_jumpers.h"
#include "host/wire_set.h"

namespace run {

// The run's first line: the command as the BBS gave it (the configuration file and the PORT
// setting), and the folder the door's files are in.
void run_story_start(int argc, char** argv);
// From now on the door's events are told, its line found among these cards and wires, which
// must outlive the run.
void run_story_follow(const std::vector<host::UartJumper>& uart_cards, const host::WireSet& wires);
// A failure before the door could run: told, and the run's end logged. Returns the exit code.
int run_story_refused(const std::string& error);
// The run ended with this code and its wires are closed: the run log's last line, then, with the
// sysop's terminal given back, the lines for standard error.
void run_story_end(int code);

}  // namespace run
