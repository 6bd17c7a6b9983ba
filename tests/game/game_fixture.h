// What the game's tests share: a fresh virtual PC in a scratch working folder, the door's and
// the game's records at their start values, and small helpers for files, keys and screens.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/scratch_folder.h"
#include "support/virtual_pc.h"

namespace game_test {

class GameTest : public testing::Test {
 protected:
  GameTest();
  ~GameTest() override;

  // A run with the local display on and cursor control on, as after start-up.
  void open_screen(bool colour);

  // The whole program run as DOS runs it, with these arguments after the program's name.
  static int run_program(std::vector<std::string> args);

  // Runs fn; the exit code it ended the program with, or -1 when it returned.
  static int exit_code_of(const std::function<void()>& fn);

  // Keys typed on the local keyboard when the virtual clock reaches t seconds.
  void type_at(double t_seconds, const std::string& keys);
  double now_seconds() const;

  testing_pc::ScratchFolder scratch;
  testing_pc::VirtualPc pc;
};

using testing_pc::file_exists;
using testing_pc::read_file;
using testing_pc::write_file;

// Row of the local screen with trailing blanks removed.
std::string trimmed_row(int row);
// The text of the screen from column col, len characters.
std::string screen_text(int row, int col, int len);

// A board with bombs on the named squares ("A1", "H8", ...), counts written, no marks, the
// counter at 8.
void set_bombs(std::initializer_list<const char*> squares);

}  // namespace game_test
