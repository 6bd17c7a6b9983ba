// Keys decoded from a console, on their way to the BIOS buffer: a backlog of our own, so that a
// paste loses nothing while the buffer is full.
#pragma once
#include <deque>
#include <vector>

#include "host/console/key_sequences.h"

namespace host {

using KeyBacklog = std::deque<KeyStroke>;

// Decoded keys into the backlog; a Ctrl-Break goes to the PC at once and takes what was typed
// before it along, as the BIOS empties its buffer.
void keys_to_backlog(const std::vector<KeyStroke>& keys, KeyBacklog& backlog);
// Keys of the backlog into the BIOS buffer while it has room.
void backlog_feed_keyboard(KeyBacklog& backlog);
// Whether keys wait that the BIOS buffer has room for now.
bool backlog_fits(const KeyBacklog& backlog);

}  // namespace host
