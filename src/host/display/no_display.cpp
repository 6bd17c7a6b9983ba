#include "host/display/no_display.h"

#include "host/process/run_program.h"

namespace host {

int NoDisplay::run_program(const std::string& path) {
  return run_foreground(path);
}

}  // namespace host
