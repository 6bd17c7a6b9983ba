// Who runs the program: the machine, its boot and the process.
#include <unistd.h>

#include <fstream>
#include <string>

#include "pc/dos.h"

namespace pc {

std::string dos_machine_name() {
  char name[256] = "";
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::string dos_boot_id() {
  // The kernel makes a new one at every boot.
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(in, id);
  return id;
}

uint32_t dos_process_id() {
  return static_cast<uint32_t>(getpid());
}

}  // namespace pc
