/*
 * Puts the door and game records back to their start values for each test, then lets the test
 * schedule keys on the virtual clock and read the local screen while game code runs. Key times are
 * absolute, so a test that has already run the game adds now_seconds() to them.
 */
#include "game_fixture.h"

#include <vector>

#include "game/board.h"
#include "game/entry.h"
#include "pc/dos.h"
#include "state/door_state.h"
#include "support/local_run.h"
#include "term/output.h"
#include "term/upcalls.h"

namespace game_test {

GameTest::GameTest() {
  testing_pc::reset_door_records();
  game_reset();
  // A test that forgets a key still ends: the run is told to end an hour of door time on.
  pc.wiring.at(3600 * testing_pc::kSecond, [] { door_state.must_end = 1; });
}

GameTest::~GameTest() = default;

void GameTest::open_screen(bool colour) {
  door_state.display_on = 1;
  door_state.color_on = colour ? 1 : 0;
  door_set_ansi(1);
}

int GameTest::exit_code_of(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const pc::ProgramEnd& end) {
    return end.code;
  }
  return -1;
}

int GameTest::run_program(std::vector<std::string> args) {
  // Goes in before the pointers are taken, because inserting moves the strings that argv points
  // into.
  args.insert(args.begin(), "zidivozo");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return pc::dos_run(game_main, static_cast<int>(args.size()), argv.data());
}

void GameTest::type_at(double t_seconds, const std::string& keys) {
  pc.wiring.at(static_cast<int64_t>(t_seconds * testing_pc::kSecond),
               [keys] { testing_pc::type_text(keys); });
}

double GameTest::now_seconds() const {
  return static_cast<double>(pc.wiring.now()) / testing_pc::kSecond;
}

std::string trimmed_row(int row) {
  std::string s = testing_pc::screen_row(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string screen_text(int row, int col, int len) {
  return testing_pc::screen_row(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(len));
}

void set_bombs(std::initializer_list<const char*> squares) {
  board = Board{};
  // The letter gives the row and the digit the column, both from zero, so "B7" sets squares[1][6];
  // names must lie in A1 to H8.
  for (const char* sq : squares) board.squares[sq[0] - 'A'][sq[1] - '1'] = BOMB;
  count_neighbours();
}

}  // namespace game_test
