// The course surroundings: land kind runs, blend rows, the town stretch, village spots, the far
// scenery, and the distance from the water's edge.
#include <gtest/gtest.h>

#include "core/math.h"
#include "race/course_support.h"

namespace {

using RaceSurroundings = RaceCourseTest;

TEST_F(RaceSurroundings, LandRunsStartDominantAndNeverRepeat) {
  for (const RaceStartCell& c : {k_race_long_river, k_race_river_mouth, k_race_short_mouth}) {
    for (int32_t seed : {0, 0x2468ACE1}) {
      build(c, seed);
      int32_t dominant = 0;
      for (int32_t k = 1; k < RACE_LAND_KINDS; k++)
        if (race_land_counts[k] > race_land_counts[dominant]) dominant = k;
      EXPECT_EQ(race_land_kind[0], dominant);
      int32_t run = 1;
      for (int32_t i = 1; i < race_seg_count; i++) {
        ASSERT_LT(race_land_kind[i], RACE_LAND_KINDS);
        if (race_land_kind[i] == race_land_kind[i - 1]) {
          run++;
          continue;
        }
        EXPECT_GE(run, 48) << i;  // a run of 48..103 points (a kind never follows itself)
        EXPECT_LE(run, 103) << i;
        run = 1;
      }
      for (int32_t i = 0; i < race_seg_count; i += 17) {
        int32_t sum = 0;
        for (int32_t k = 0; k < RACE_LAND_KINDS; k++) sum += race_land_blend[k][i];
        EXPECT_GE(sum, 251);  // five truncated shares of 255
        EXPECT_LE(sum, 255);
      }
      for (int32_t v = 0; v < race_village_spot_count; v++) {
        int32_t m = race_village_spots[v];
        EXPECT_EQ(race_land_kind[m], 2);
        for (int32_t q = m - 5; q <= m + 5; q++) EXPECT_FALSE(race_seg_flags[q] & 0x0F);
      }
    }
  }
}

TEST_F(RaceSurroundings, TownStretchRampsUpAndDownOnCalmWater) {
  int32_t towns = 0;
  for (const RaceStartCell& c : {k_race_long_river, k_race_river_mouth, k_race_short_mouth}) {
    for (int32_t seed : {0, 0x2468ACE1, 0x0BADF00D}) {
      build(c, seed);
      int32_t first = -1, full = 0;
      for (int32_t i = 0; i < race_seg_count; i++) {
        if (race_town_row[i] == 0) continue;
        if (first < 0) first = i;
        full += race_town_row[i] == 255;
      }
      if (first < 0) continue;
      towns++;
      int32_t g = first + 5;  // the row rises over 9 points from g - 6
      EXPECT_EQ(race_town_row[g - 6], 0);
      EXPECT_EQ(full, 35);  // g + 3 .. g + 37
      for (int32_t i = g; i < g + 40; i++) EXPECT_FALSE(race_seg_flags[i] & 0x2F) << i;
      EXPECT_GE(g, race_seg_count * 35 / 100);
    }
  }
  EXPECT_GT(towns, 0);
}

TEST_F(RaceSurroundings, FarScenerySitsWellAwayFromTheWater) {
  build(k_race_river_mouth, 0);
  ASSERT_GT(race_far_scatter_count, 0);
  ASSERT_LE(race_far_scatter_count, RACE_MAX_FAR_SCATTER);
  for (int32_t i = 0; i < race_far_scatter_count; i++) {
    int32_t hint = -1;
    EXPECT_GT(race_track_distance(race_far_scatter[i].x, race_far_scatter[i].z, &hint), 24.0f);
  }
}

TEST_F(RaceSurroundings, DistanceFromTheWatersEdge) {
  build(k_race_long_river, 0);
  int32_t hint = -1;
  float x, z;
  race_track_point(400.0f, 0.0f, &x, &z, nullptr);
  float centre = race_track_distance(x, z, &hint);
  EXPECT_NEAR(centre, -race_seg_half_width[100], 0.5f);
  EXPECT_NEAR(hint, 100, 1);
  race_track_point(400.0f, race_seg_half_width[100] + 5.0f, &x, &z, nullptr);
  EXPECT_NEAR(race_track_distance(x, z, &hint), 5.0f, 0.5f);
  // Behind the start the distance grows three times as fast beyond the first 0.2 units.
  float bx = race_seg_x[0] - 10.0f * race_seg_dir_x[0], bz = race_seg_z[0] - 10.0f * race_seg_dir_z[0];
  hint = -1;
  EXPECT_NEAR(race_track_distance(bx, bz, &hint), (10.0f - 0.2f) * 3.0f, 2e-3f);
  // The open water beyond the finish.
  int32_t n = race_seg_count - 1;
  float ox = race_seg_x[n] + 90.0f * race_seg_dir_x[n], oz = race_seg_z[n] + 90.0f * race_seg_dir_z[n];
  hint = -1;
  EXPECT_NEAR(race_track_distance(ox, oz, &hint), -70.0f, 1e-3f);
  // The effective half-width blends toward the next point.
  EXPECT_FLOAT_EQ(race_effective_half_width(100, 402.0f),
                  race_seg_half_width[100] + 0.5f * (race_seg_half_width[101] - race_seg_half_width[100]));
}

}  // namespace
