#include "host/wire/stderr_wire.h"

#include <sys/stat.h>

#include "host/wire/wire.h"

namespace host {

bool stderr_among_wires() {
  struct stat st {};
  if (fstat(2, &st) != 0) return false;
  for (const Wire* w : wires_all()) {
    if (w->uses_file(st.st_dev, st.st_ino)) return true;
  }
  return false;
}

}  // namespace host
