// The reset before each test is part of the test program: each of these cases finds the globals
// as the program started and leaves them changed, so in one process, in either order, the second
// fails unless the reset ran between them. They name nothing of support/game_reset.cpp on
// purpose: a reference would pull its object into a link that would otherwise leave it out.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/clock.h"
#include "app/game_state.h"
#include "core/rng.h"

namespace {

void expect_start_state_then_change_it() {
  EXPECT_EQ(game_state, uint32_t{MENU}) << "a case before this one left the game state: the per-test reset did not run";
  EXPECT_EQ(app_clock_offset, 0) << "a case before this one left the clock offset: the per-test reset did not run";
  const uint32_t rng_start = rng_state;
  rng_reset();
  EXPECT_EQ(rng_state, rng_start) << "a case before this one left the random stream drawn: the per-test reset did not run";
  game_state = WORLD;
  app_clock_offset = 4321;
  rng_state ^= 0x5a5a5a5au;
}

TEST(GameReset, FirstCaseFindsTheStartStateAndChangesIt) { expect_start_state_then_change_it(); }
TEST(GameReset, SecondCaseFindsTheStartStateAndChangesIt) { expect_start_state_then_change_it(); }

}  // namespace
