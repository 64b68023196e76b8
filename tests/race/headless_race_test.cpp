// Whole races without a screen: the player's boat driven by the AI driver code against three
// drivers on fifty seeded courses of world 1. Every race must finish, no boat may leave the
// water for good and no value may turn into NaN; the standings are hashed and pinned, so that
// every build (compiler, optimisation, sanitiser) must reach the same finish.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/game_state.h"
#include "core/rng.h"
#include "race/course_support.h"
#include "support/sanitized.h"

namespace {

struct RaceHeadless : RaceCourseTest, ::testing::WithParamInterface<int32_t> {
  void TearDown() override {
    race_leave();
    race_player_autopilot = 0;
    RaceCourseTest::TearDown();
  }
};

uint32_t mix(uint32_t h, uint32_t v) {
  for (int32_t k = 0; k < 4; k++) h = (h ^ ((v >> (8 * k)) & 0xFFu)) * 16777619u;
  return h;
}
uint32_t float_bits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}
bool finite(float f) { return f == f && f < 3.0e38f && f > -3.0e38f; }

// Runs one race to the player's finish; returns the hash of its standings.
uint32_t race_one(int32_t track_seed) {
  race_test_world(k_race_long_river.world);
  rng_state = 0x2545F491u ^ (uint32_t)track_seed;
  race_track_seed = track_seed;
  race_keep_seed = 1;
  game_state = WORLD;
  race_start(k_race_long_river.x, k_race_long_river.y);
  EXPECT_EQ(race_racer_count, 4);
  race_player_autopilot = 1;
  const float dt = 1.0f / 60.0f;
  int32_t frames = 0, off_water[RACE_LOCAL_SLOTS] = {0, 0, 0, 0};
  while (race_state != RACE_FINISHED && frames < 60 * 600) {
    race_update(dt);
    frames++;
    for (int32_t i = 0; i < race_racer_count; i++) {
      const Racer* r = &race_racers[i];
      bool ok = finite(r->x) && finite(r->z) && finite(r->vx) && finite(r->vz) && finite(r->heading) &&
                finite(r->progress) && finite(r->lateral) && finite(r->height);
      if (!ok) {
        ADD_FAILURE() << "seed " << track_seed << " racer " << i << " NaN at frame " << frames;
        return 0;
      }
      // Beyond the bank line (the open water past a mouth counts as water).
      int32_t p = r->point;
      float room = race_seg_half_width[p] + ((race_seg_flags[p] & RSF_MOUTH) ? 30.0f : 1.0f);
      off_water[i] = math_fabs(r->lateral) > room ? off_water[i] + 1 : 0;
      if (off_water[i] > 120) {
        ADD_FAILURE() << "seed " << track_seed << " racer " << i << " off the water at frame " << frames;
        return 0;
      }
    }
  }
  EXPECT_EQ(race_state, RACE_FINISHED) << "seed " << track_seed << " progress " << race_racers[0].progress
                                       << " of " << race_track_length;
  uint32_t h = 2166136261u;
  h = mix(h, (uint32_t)frames);
  h = mix(h, (uint32_t)race_finish_count);
  for (int32_t i = 0; i < race_racer_count; i++) {
    const Racer* r = &race_racers[i];
    h = mix(h, (uint32_t)r->place);
    h = mix(h, float_bits(r->finish_time));
    h = mix(h, float_bits(r->progress));
    h = mix(h, float_bits(r->lateral));
  }
  if (getenv("DV_RACE_VERBOSE"))
    printf("seed %d len %.0f frames %d places %d %d %d %d times %.2f %.2f %.2f %.2f hits %d\n", track_seed, race_track_length, frames,
           race_racers[0].place, race_racers[1].place, race_racers[2].place, race_racers[3].place, race_racers[0].finish_time,
           race_racers[1].finish_time, race_racers[2].finish_time, race_racers[3].finish_time, race_hits_scored);
  race_leave();
  return h;
}

TEST_P(RaceHeadless, TenSeededRacesFinishAndKeepTheirStandings) {
  static const uint32_t pinned[5] = {2377166704u, 1221729028u, 4164487477u, 537422245u, 516600061u};
  // The first group's first three races, pinned on their own as well.
  const uint32_t pinned_first_three = 2496946960u;
  const int32_t share = 3;
  int32_t group = GetParam();
  // Each group is pinned on its own: under the address checker the first group's first three
  // races stand for all fifty, which the plain build runs.
  const bool fewer = test_fewer_repeats();
  if (group > 0 && fewer) GTEST_SKIP() << "the first group's races only, under the address checker";
  uint32_t all = 2166136261u;
  for (int32_t k = 0; k < 10; k++) {
    int32_t seed = (int32_t)(((uint32_t)(group * 10 + k) * 2654435761u) | 1u);
    uint32_t h = race_one(seed);
    all = mix(all, h);
    if (group == 0 && k == share - 1) {
      EXPECT_EQ(all, pinned_first_three) << "the first three races";
      if (fewer) return;
    }
  }
  EXPECT_EQ(all, pinned[group]) << "group " << group;
}

INSTANTIATE_TEST_SUITE_P(Groups, RaceHeadless, ::testing::Range(0, 5));

}  // namespace
