// What the race course tests share: the world of a given seed, the race numbers at their
// built-in values, the offline game, and the start cells the tests build their courses at.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "core/rng.h"
#include "data/rules.h"
#include "net/net.h"
#include "race/course.h"
#include "race/race.h"
#include "world/gen.h"

// Start cells of world 1 and world 77 (found by the course tool): rivers that run on past the
// trace limit, and rivers that end in a lake or the sea.
struct RaceStartCell {
  uint32_t world;
  int32_t x, y;
};
constexpr RaceStartCell k_race_long_river = {1, 12, -13};    // 64 cells, runs on
constexpr RaceStartCell k_race_river_mouth = {1, -67, -28};  // 41 cells, into water
constexpr RaceStartCell k_race_short_mouth = {77, 4996, -3032};  // 32 cells, into water

// The world of the seed. Each case starts with empty world caches (the reset before it); a case
// that builds many courses in one world generates that world once: what is generated does not
// depend on what was asked before (WorldGen checks that), and a new seed empties the caches by
// itself.
inline void race_test_world(uint32_t seed) {
  if (world_seed != seed) {
    world_seed = seed;
    wgen_clear_caches();
  }
  race_start_cells_reset();
}

struct RaceCourseTest : ::testing::Test {
  void SetUp() override {
    for (int32_t i = 1202; i < 1246; i++) data_rules[i] = 0;
    online_mode = 0;
    race_track_seed = 0;
    race_test_world(1);
  }
  void TearDown() override {
    for (int32_t i = 1202; i < 1246; i++) data_rules[i] = 0;
    world_seed = 1;
  }
  void build(const RaceStartCell& c, int32_t seed) {
    race_test_world(c.world);
    race_track_seed = seed;
    race_gen_track(c.x, c.y);
  }
};
