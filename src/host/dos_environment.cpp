#include "host/dos_environment.h"

#include <stdlib.h>

#include "pc/dos.h"

namespace host {

std::string dos_command_processor() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = getenv(name);
    if (value && *value) return value;
  }
  return "/bin/sh";
}

void dos_environment_install() {
  pc::dos_setenv("COMSPEC", dos_command_processor());
}

}  // namespace host
