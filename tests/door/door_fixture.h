// What every door test starts from: a fresh PC on a virtual clock, fresh records of the door's
// layers, and a scratch folder of its own as the current directory.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/scratch_folder.h"
#include "support/virtual_pc.h"

namespace door_test {

class DoorTest : public ::testing::Test {
 protected:
  DoorTest();
  ~DoorTest() override;

  // Powers the PC on again with the wall clock at this time of 2026-12-22.
  void start_clock_at(int hour, int minute, int second = 0);
  testing_pc::VirtualOutside& wiring() { return pc_->wiring; }

  testing_pc::ScratchFolder scratch_;
  std::unique_ptr<testing_pc::VirtualPc> pc_;
};

// Lines joined with CR LF after each.
std::string crlf(const std::vector<std::string>& lines);
using testing_pc::read_file;
using testing_pc::write_file;

// A full 52-line DOOR.SYS of a remote caller on COM2 at 14400; tests change single lines
// (index 0 is line 1).
std::vector<std::string> door_sys_lines();

// A newer-layout PCBOARD.SYS image of 129 bytes: a remote caller on COM1, node 5.
std::string pcboard_newer();
// An older-layout image of 128 bytes: 2400 bps, 3600 seconds allowed, logged on at 09:30.
std::string pcboard_older();
void put(std::string& image, size_t offset, const std::string& bytes);
void put_word(std::string& image, size_t offset, uint16_t value);

}  // namespace door_test
