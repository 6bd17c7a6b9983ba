// The door's lower layers for a local run on a virtual PC: the door's records at their start
// values, the terminal layer attached, and the timer, video, DOS and Ctrl-Break routines installed
// as com_open installs them (removed again at the end of the test).
#pragma once
#include <gtest/gtest.h>

#include "support/virtual_pc.h"

namespace testing_pc {

// Every record of the door's code back to its start value.
void reset_door_records();

class LocalRun : public ::testing::Test {
 protected:
  LocalRun();
  void SetUp() override;
  void TearDown() override;
  VirtualPc machine;
};

}  // namespace testing_pc
