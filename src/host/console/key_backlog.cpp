#include "host/console/key_backlog.h"

#include "pc/keyboard.h"

namespace host {

void keys_to_backlog(const std::vector<KeyStroke>& keys, KeyBacklog& backlog) {
  for (const KeyStroke& k : keys) {
    if (k.ctrl_break) {
      backlog.clear();
      pc::keyboard_ctrl_break();
    } else {
      backlog.push_back(k);
    }
  }
}

void backlog_feed_keyboard(KeyBacklog& backlog) {
  while (!backlog.empty() && pc::keyboard_free_slots() > 0) {
    pc::keyboard_push(backlog.front().scan, backlog.front().ch);
    backlog.pop_front();
  }
}

bool backlog_fits(const KeyBacklog& backlog) {
  return !backlog.empty() && pc::keyboard_free_slots() > 0;
}

}  // namespace host
