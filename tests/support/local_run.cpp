#include "support/local_run.h"

#include "serial/com_modem.h"
#include "serial/com_port.h"
#include "serial/com_setup.h"
#include "state/door_state.h"
#include "term/local_cursor.h"
#include "term/upcalls.h"

namespace testing_pc {

LocalRun::LocalRun() = default;

void LocalRun::SetUp() {
  reset_door_records();
  term_attach();
  door_state.local_mode = 1;
  door_state.display_on = 1;
  door_state.ansi_on = 1;
  local_set_attr(7);
  com_open(0);
}

void LocalRun::TearDown() {
  if (com_port.hooks_installed) com_close();
}

}  // namespace testing_pc
