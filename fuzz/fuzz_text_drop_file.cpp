// Any bytes as a text drop file of any kind: the reader must stay inside the buffer whatever the
// lines look like. The first byte picks the kind, the rest is the file.
#include <cstddef>
#include <cstdint>

#include "door/text_drop_file.h"
#include "state/door_state.h"
#include "support/fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const DropKind kKinds[5] = {DOOR_SYS, DORINFO_DEF, CALLINFO_BBS, GENERIC_SYS,
                                     DOOR32_SYS};
  static const char* const kNames[5] = {"DOOR.SYS", "DORINFO1.DEF", "CALLINFO.BBS", "GENERIC.SYS",
                                        "DOOR32.SYS"};
  fuzz_pc::ensure_powered_on();
  const int kind = data[0] % 5;
  const std::string path = fuzz_pc::write_file(kNames[kind], data + 1, size - 1);
  door_state_reset();
  door_state.drop_kind = kKinds[kind];
  read_text_drop_file(path.c_str());
  return 0;
}
