#include "support/scripted_modem.h"

#include <algorithm>

#include "pc/machine.h"

namespace testing_pc {

bool ScriptedModem::open() {
  ++opens;
  return !open_fails;
}

size_t ScriptedModem::receive(uint8_t* buffer, size_t max) {
  ++receives;
  size_t n = std::min(max, to_door.size());
  for (size_t i = 0; i < n; ++i) {
    buffer[i] = to_door.front();
    to_door.pop_front();
  }
  return n;
}

size_t ScriptedModem::send_room() {
  return room;
}

void ScriptedModem::send(const uint8_t* data, size_t n) {
  from_door.insert(from_door.end(), data, data + n);
  if (room != std::numeric_limits<size_t>::max()) room -= std::min(room, n);
}

void ScriptedModem::set_outputs(bool new_dtr, bool new_rts) {
  if (new_dtr == dtr && new_rts == rts) return;
  dtr = new_dtr;
  rts = new_rts;
  output_changes.push_back({pc::now_us(), dtr, rts});
}

bool ScriptedModem::take_break() {
  if (breaks == 0) return false;
  --breaks;
  return true;
}

void ScriptedModem::caller_sends(const std::string& bytes) {
  to_door.insert(to_door.end(), bytes.begin(), bytes.end());
  changed();
}

}  // namespace testing_pc
