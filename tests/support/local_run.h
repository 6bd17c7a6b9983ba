// The door's lower layers for a local run on a virtual PC: the door's records at their start
// values, the terminal layer attached, and the timer, video, DOS and Ctrl-Break routines installed
// as com_open installs them (removed again at the end of the test).
#pragma once
#include <gtest/gtest.h>

#include "support/door_records.h"
#include "support/virtual_pc.h"

namespace testing_pc {

class LocalRun : public ::testing::Test {
 protected:
  LocalRun();
  void SetUp() override;
  void TearDown() override;
  VirtualPc machine;
};

}  // namespace testing_pc
