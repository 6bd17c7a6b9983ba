#include "serial/upcalls.h"
#include "term/keys.h"
#include "term/local_cursor.h"
#include "term/scroll_region.h"
#include "term/status.h"
#include "term/sysop.h"
#include "term/upcalls.h"

TermUpcalls term_upcalls;

namespace {

void poll_keys_discarding() {
  (void)door_get_key();
}

void poll_local_discarding() {
  (void)door_poll_local();
}

}  // namespace

void term_attach() {
  serial_upcalls.poll_keys = poll_keys_discarding;
  serial_upcalls.poll_local = poll_local_discarding;
  serial_upcalls.alarm_beep = alarm_beep;
  serial_upcalls.speaker_off = speaker_off;
  serial_upcalls.video_hook = video_hook;
  serial_upcalls.dos_hook = dos_hook;
}

void term_reset() {
  term_upcalls = TermUpcalls{};
  local_set_attr(7);
  scroll_region = ScrollRegion{};
  status_drawing = 0;
  status_state = StatusState{};
  key_state = KeyState{};
}
