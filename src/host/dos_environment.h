// The PC's DOS environment always names its command processor in COMSPEC, as DOS's does: the
// host's COMSPEC when it is set, else the sysop's SHELL, else /bin/sh.
#pragma once
#include <string>

namespace host {

// The command processor the sysop's DOS shell runs.
std::string dos_command_processor();
// Puts it into the environment of the PC that is powered on.
void dos_environment_install();

}  // namespace host
