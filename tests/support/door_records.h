// Every record of the door's code (game records aside) back to its start value, as at program
// start: for a fresh run in a test or a fuzz target. Needs nothing of the test framework.
#pragma once

namespace testing_pc {

void reset_door_records();

}  // namespace testing_pc
