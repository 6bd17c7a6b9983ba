// The game configuration reader on arbitrary files: every field stays within its capacity and
// terminated, and the first field is the first line's text.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/config.h"
#include "state/door_state.h"
#include "support/fuzz_pc.h"

namespace {

template <size_t N>
void check_terminated(const char (&field)[N]) {
  if (!std::memchr(field, '\0', N)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_pc::ensure_powered_on();
  door_state_reset();
  game_config = GameConfig{};
  std::string path = fuzz_pc::write_file("game.cfg", data, size);
  READ_GAME_CFG(path.c_str());

  check_terminated(game_config.game_name);
  check_terminated(game_config.drop_file_path);
  check_terminated(game_config.bbs_name);
  check_terminated(game_config.sysop_name);

  // Line 1: the bytes before the first line end, at most 59 (a zero byte ends the text early).
  size_t n = 0;
  while (n < size && n < 59 && data[n] != '\r' && data[n] != '\n' && data[n] != 0) ++n;
  if (std::strlen(game_config.game_name) != n || std::memcmp(game_config.game_name, data, n) != 0)
    std::abort();
  return 0;
}
