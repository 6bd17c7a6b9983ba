// Any bytes as PCBOARD.SYS: reading, the minutes written into the image and the write-back must
// stay inside the file that was read.
#include <cstddef>
#include <cstdint>

#include "door/pcboard_sys.h"
#include "door/time_limits.h"
#include "state/door_state.h"
#include "support/fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_pc::ensure_powered_on();
  const std::string path = fuzz_pc::write_file("PCBOARD.SYS", data, size);
  door_state_reset();
  if (read_pcboard_sys(path.c_str()) == DOOR_OPEN_OK) {
    if (size >= 4) mbf_to_int(data + size - 4);
    store_pcboard_word(-1, 109);
    pcboard_write_back();
  }
  return 0;
}
