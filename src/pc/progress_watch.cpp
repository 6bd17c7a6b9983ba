#include "pc/progress_watch.h"

#include "pc/machine.h"
#include "pc/wait.h"

namespace pc {

ProgressWatch progress_watch(int64_t figure) {
  return ProgressWatch{figure, now_us()};
}

bool progress_stalled(ProgressWatch& watch, int64_t figure) {
  const int64_t now = now_us();
  if (figure > watch.best) {
    watch.best = figure;
    watch.moved_us = now;
  }
  // The wait may idle through polls of its own (a look at the keyboard): the PC wakes for its
  // end, the new one too when the figure has just moved.
  wake_by(watch.moved_us + kStallUs);
  return now - watch.moved_us >= kStallUs;
}

}  // namespace pc
