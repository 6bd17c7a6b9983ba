#include "door/drop_file_node.h"

#include <cstring>

#include "state/door_state.h"

namespace {

bool all_digits(const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

void door_set_node(const char* whole) {
  DoorState& d = door_state;
  std::strncpy(d.node_whole_text, whole, sizeof d.node_whole_text - 1);
  d.node_whole_text[sizeof d.node_whole_text - 1] = '\0';

  const char* w = d.node_whole_text;
  const size_t n = std::strlen(w);
  // The first three digits of 1000 would read as node 100, another node's number: the thousands
  // marked with K (cut, never rounded up) say which thousand the node is in.
  if ((n == 4 || n == 5) && w[0] != '0' && all_digits(w, n)) {
    d.node_text[0] = w[0];
    d.node_text[1] = n == 4 ? 'K' : w[1];
    d.node_text[2] = n == 4 ? w[1] : 'K';
    d.node_text[3] = '\0';
    return;
  }
  const size_t kept = n < 3 ? n : 3;
  std::memcpy(d.node_text, w, kept);
  d.node_text[kept] = '\0';
}
