#include "term/status.h"

#include "serial/tick.h"
#include "term/scroll_region.h"

// The status line itself is not drawn yet: a refresh or a blanking only settles its flags, as
// they do while the local display is off.
void status_blank() {
  status_refresh_due = 0;
  status_drawing = 0;
}

void status_refresh() {
  status_refresh_due = 0;
}
