// What the whole-program terminal tests start from: a scratch folder holding the sample game
// configuration and DOOR.SYS (a local caller), and a run of the binary in a pseudo-terminal that is
// closed at the end.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "pty_harness.h"
#include "support/scratch_folder.h"

namespace e2e {

struct SampleDoorTest : ::testing::Test {
  testing_pc::ScratchFolder folder;
  std::string dir = folder.path();
  PtyRun run;

  void SetUp() override {
    testing_pc::copy_example("game.cfg", dir + "/game.cfg");
    testing_pc::copy_example("DOOR.SYS", dir + "/DOOR.SYS");
  }
  void TearDown() override { pty_close(run); }
  bool exists(const std::string& name) { return testing_pc::file_exists(dir + "/" + name); }
};

}  // namespace e2e
