// A wait on a line bounded by its progress, not by a fixed time: a caller who stays on line but
// takes nothing (XOFF never lifted, a window that stays full, CTS held low) would otherwise hold
// the wait, and the door with it, for ever. The wait gives up once what it watches has come no
// further for kStallUs; while bytes move it waits on.
#pragma once
#include <cstdint>

namespace pc {

constexpr int64_t kStallUs = 10'000'000;

// The figure a wait watches grows as the line makes progress (bytes sent, room freed).
struct ProgressWatch {
  int64_t best = 0;      // the furthest the figure has come
  int64_t moved_us = 0;  // when it last came further, on the PC's clock
};

// A watch from now, with the figure as it stands.
ProgressWatch progress_watch(int64_t figure);
// Notes the figure; true once it has come no further than its best for kStallUs.
bool progress_stalled(ProgressWatch& watch, int64_t figure);

}  // namespace pc
