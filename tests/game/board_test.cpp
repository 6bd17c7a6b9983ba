#include <algorithm>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/random.h"
#include "game_fixture.h"
#include "pc/machine.h"
#include "state/door_state.h"

namespace game_test {
namespace {

using BoardTest = GameTest;

// A PC whose wall clock stands at a second whose low 16 bits are the seed.
testing_pc::VirtualOutside clock_for_seed(int seed) {
  // 2026-12-22 22:56:00 UTC is 27435 * 65536 seconds after the epoch.
  return testing_pc::VirtualOutside(2026, 12, 22, 22, 56 + seed / 60, seed % 60);
}

std::vector<std::string> bomb_squares() {
  std::vector<std::string> found;
  for (int r = 0; r < kBoardSize; ++r)
    for (int c = 0; c < kBoardSize; ++c)
      if (board.squares[r][c] == BOMB) found.push_back({char('A' + r), char('1' + c)});
  return found;
}

TEST_F(BoardTest, GeneratorSeededWithZero) {
  random_seed(0);
  std::vector<int> draws;
  for (int i = 0; i < 8; ++i) draws.push_back(random_next());
  EXPECT_EQ(draws, (std::vector<int>{0, 346, 130, 10982, 1090, 11656, 7117, 17595}));
  random_seed(0);
  std::vector<int> squares;
  for (int i = 0; i < 8; ++i) squares.push_back(random_below(64));
  EXPECT_EQ(squares, (std::vector<int>{0, 0, 0, 21, 2, 22, 13, 34}));
}

TEST_F(BoardTest, BombsFollowTheDrawsAndStepOverTakenSquares) {
  struct Case {
    int seed;
    std::vector<int> draws;           // random_below(64), one a bomb
    std::vector<std::string> placed;  // where each draw's bomb went, in the order drawn
  };
  // Only the finished board can be seen, so besides plain steps the seeds are ones where a step
  // from H8 that went anywhere but A1 would leave a different set of bombs behind.
  const Case cases[] = {
      // Three draws of 0 step on to A2 and A3; the 2 after them to A4.
      {0, {0, 0, 0, 21, 2, 22, 13, 34}, {"A1", "A2", "A3", "C6", "A4", "C7", "B6", "E3"}},
      // A 63 on H8 wraps to A1, and the 0 after it steps on to A2.
      {3, {2, 63, 63, 27, 0, 60, 11, 32}, {"A3", "H8", "A1", "D4", "A2", "H5", "B4", "E1"}},
      // The last 63 finds H8, A1 and A2 taken and lands on A3.
      {154, {40, 63, 0, 54, 44, 1, 29, 63}, {"F1", "H8", "A1", "G7", "F5", "A2", "D6", "A3"}},
      // The last 62 finds H7 and H8 taken and goes round to A1, which nothing else takes.
      {157, {42, 62, 63, 60, 42, 38, 26, 62}, {"F3", "H7", "H8", "H5", "F4", "E7", "D3", "A1"}},
      // A 63 on H8 goes to A1 with A2 still free; the seed's top bit is the clock's too.
      {33022, {63, 43, 63, 57, 47, 7, 23, 41}, {"H8", "F4", "A1", "H2", "F8", "A8", "C8", "F2"}},
  };
  for (const Case& c : cases) {
    random_seed(static_cast<uint16_t>(c.seed));
    std::vector<int> draws;
    for (int i = 0; i < kBombs; ++i) draws.push_back(random_below(64));
    EXPECT_EQ(draws, c.draws) << "seed " << c.seed;

    testing_pc::VirtualPc seeded(clock_for_seed(c.seed));
    ASSERT_EQ(pc::outside().local_time().unix_seconds % 65536, c.seed);
    board = Board{};
    place_bombs();
    std::vector<std::string> want = c.placed;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(bomb_squares(), want) << "seed " << c.seed;
  }
}

TEST_F(BoardTest, SameSecondGivesSameBoardAndAlwaysEightBombs) {
  place_bombs();
  std::vector<std::string> first = bomb_squares();
  place_bombs();
  EXPECT_EQ(bomb_squares(), first);
  for (int game = 0; game < 50; ++game) {
    pc.wiring.advance(testing_pc::kSecond);
    place_bombs();
    EXPECT_EQ(bomb_squares().size(), 8u);
  }
}

TEST_F(BoardTest, NeighbourCounts) {
  // B2 surrounded on all sides, H8 a corner with its three neighbours bombs.
  set_bombs({"A1", "A2", "A3", "B1", "B3", "C1", "C2", "C3", "G7", "G8", "H7"});
  EXPECT_EQ(board.squares[1][1], '8');
  EXPECT_EQ(board.squares[7][7], '3');
  EXPECT_EQ(board.squares[0][3], '2');  // A4: A3 and B3
  EXPECT_EQ(board.squares[3][3], '1');  // D4: C3
  EXPECT_EQ(board.squares[4][4], 0);    // E5: none, stored as 0 rather than '0'
  EXPECT_EQ(board.squares[3][0], '2');  // D1: C1 and C2
  EXPECT_EQ(board.squares[0][0], BOMB);
  for (int r = 0; r < kBoardSize; ++r) EXPECT_EQ(board.squares[r][kBoardSize], 0);
}

TEST_F(BoardTest, MustEndStopsBeforeTheBoardChanges) {
  door_state.must_end = 1;
  EXPECT_EQ(exit_code_of(place_bombs), 1);
  EXPECT_TRUE(bomb_squares().empty());
  board.squares[0][0] = BOMB;
  EXPECT_EQ(exit_code_of(count_neighbours), 1);
  EXPECT_EQ(board.squares[1][1], 0) << "B2 beside the bomb was not counted";
}

}  // namespace
}  // namespace game_test
