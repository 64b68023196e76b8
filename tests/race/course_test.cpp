// The course traced down the world's rivers and the stages every course shares: the mouth,
// the point table's end, run entries, clearance, spin zones and sentries, and the fingerprints
// that pin whole courses (every client must build the same one), and the kept course a start
// puts back instead of building it again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/math.h"
#include "platform/plat.h"
#include "race/course_support.h"
#include "support/race_course_hash.h"
#include "world/ship.h"

namespace {

using RaceCourse = RaceCourseTest;

// Consecutive points lie about 4 apart along a traced course (measured on the smoothed curve
// before the weave moves them sideways), and the tangents are unit vectors.
void expect_sound_course() {
  ASSERT_GE(race_seg_count, 2);
  ASSERT_LE(race_seg_count, RACE_MAX_POINTS);
  EXPECT_FLOAT_EQ(race_track_length, (float)(race_seg_count - 1) * 4.0f - 12.0f);
  for (int32_t i = 0; i < race_seg_count; i++) {
    float d = math_sqrt(race_seg_dir_x[i] * race_seg_dir_x[i] + race_seg_dir_z[i] * race_seg_dir_z[i]);
    ASSERT_NEAR(d, 1.0f, 1e-3f) << i;
    ASSERT_GE(race_seg_half_width[i], 6.5f) << i;
  }
  for (int32_t i = 0; i < race_object_count; i++) {
    ASSERT_GE(race_objects[i].point, 0);
    ASSERT_LT(race_objects[i].point, race_seg_count);
  }
}

TEST_F(RaceCourse, TracedCourseFollowsTheRiverFromTheStartCell) {
  build(k_race_long_river, 0);
  expect_sound_course();
  EXPECT_EQ(race_cell_count, 64);  // the trace limit of the default race numbers
  EXPECT_EQ(race_track_end, 0);    // the river runs on: no mouth
  EXPECT_EQ(race_cells_x[0], k_race_long_river.x);
  EXPECT_EQ(race_cells_y[0], k_race_long_river.y);
  for (int32_t i = 0; i < race_seg_count; i++) EXPECT_FALSE(race_seg_flags[i] & RSF_MOUTH) << i;
  // The weave fades in over the first 60 units: the start lies on the smoothed river line.
  EXPECT_EQ(race_seg_x[0], 0.0f);
  EXPECT_EQ(race_seg_z[0], 0.0f);
  // Each traced cell lies close to the course: the course follows the river.
  for (int32_t l = 0; l < race_cell_count; l++) {
    float cx = (float)(race_cells_x[l] - k_race_long_river.x) * 32.0f;
    float cz = (float)(race_cells_y[l] - k_race_long_river.y) * 32.0f;
    int32_t p = race_find_point(cx, cz);
    float dx = race_seg_x[p] - cx, dz = race_seg_z[p] - cz;
    EXPECT_LT(math_sqrt(dx * dx + dz * dz), 32.0f) << "cell " << l;
  }
  EXPECT_EQ(race_drop_count, 0);
  for (int32_t i = 0; i < race_seg_count; i++) ASSERT_EQ(race_seg_height[i], 0.0f);
}

TEST_F(RaceCourse, RiverIntoWaterEndsInAMouthThatWidensFrom10To38) {
  for (const RaceStartCell& c : {k_race_river_mouth, k_race_short_mouth}) {
    build(c, 0);
    expect_sound_course();
    ASSERT_EQ(race_track_end, 2);
    int32_t n = race_seg_count;
    EXPECT_FALSE(race_seg_flags[n - 10] & RSF_MOUTH);
    for (int32_t j = 0; j < 9; j++) {
      int32_t i = n - 9 + j;
      EXPECT_TRUE(race_seg_flags[i] & RSF_MOUTH) << i;
      EXPECT_GE(race_seg_half_width[i], 10.0f + 3.5f * (float)j) << i;  // never narrower than before
    }
    EXPECT_EQ(race_seg_half_width[n - 1], 38.0f);
    EXPECT_EQ(race_effective_half_width(n - 1, 4.0f * (float)(n - 1)), 68.0f);
  }
}

TEST_F(RaceCourse, TraceLimitAndTheSmallestTraces) {
  data_rules[1205] = 20;  // a trace of 20 cells: too short for sentries
  build(k_race_long_river, 0);
  expect_sound_course();
  EXPECT_EQ(race_cell_count, 20);
  EXPECT_EQ(race_track_end, 0);
  EXPECT_EQ(race_sentry_count, 0);

  data_rules[1205] = 500;  // the trace never takes more than 78 cells
  build(k_race_long_river, 0);
  EXPECT_LE(race_cell_count, 78);

  data_rules[1205] = 0;
  race_test_world(1);
  race_gen_track(100000, 100000);  // not on a river: a course of one point
  EXPECT_EQ(race_seg_count, 1);
  EXPECT_EQ(race_sentry_count, 0);
  float x = 1.0f, z = 1.0f;
  race_track_point(50.0f, 2.0f, &x, &z, nullptr);
  EXPECT_EQ(x, race_seg_x[0] + 2.0f * race_seg_dir_z[0]);
}

// A cell size that would need more points than the table holds: the course is cut at the
// table's end, keeps a finish line on the river, and claims no mouth it never reached.
TEST_F(RaceCourse, CourseLongerThanThePointTableIsCutWithAFinish) {
  data_rules[1207] = 160;
  build(k_race_river_mouth, 0);
  expect_sound_course();
  EXPECT_EQ(race_seg_count, RACE_MAX_POINTS);
  EXPECT_EQ(race_track_end, 0);
  EXPECT_LT(race_cell_count, 41);
  EXPECT_GE(race_cell_count, 30);
  EXPECT_FLOAT_EQ(race_track_length, 1099.0f * 4.0f - 12.0f);
  for (int32_t i = 0; i < race_seg_count; i++) ASSERT_FALSE(race_seg_flags[i] & RSF_MOUTH) << i;
  for (int32_t i = 0; i < race_object_count; i++) ASSERT_LT(race_objects[i].point, RACE_MAX_POINTS);
  // The finish line lies on the water.
  float x, z;
  race_track_point(race_track_length, 0.0f, &x, &z, nullptr);
  int32_t hint = -1;
  EXPECT_LT(race_track_distance(x, z, &hint), 0.0f);
}

TEST_F(RaceCourse, CellFeaturesRunEntriesAndRockLanes) {
  int32_t runs = 0;
  for (const RaceStartCell& c : {k_race_long_river, k_race_river_mouth, k_race_short_mouth}) {
    build(c, 0);
    int32_t n = race_seg_count, cells = race_cell_count;
    int32_t first_feature = 2 * (n - 1) / cells;  // the first two cells have no features
    int32_t last_cell = (cells - 1) * (n - 1) / cells;
    for (int32_t i = 0; i < n; i++) {
      bool run = race_seg_flags[i] & RSF_OBSTACLE_RUN;
      bool entry = race_seg_flags[i] & RSF_RUN_ENTRY;
      EXPECT_EQ(entry, run && i >= 1 && !(race_seg_flags[i - 1] & RSF_OBSTACLE_RUN)) << i;
      if (run) {
        EXPECT_GE(race_seg_half_width[i], 8.0f) << i;
        EXPECT_GE(i, first_feature);
        EXPECT_LT(i, last_cell);
      }
      runs += entry ? 1 : 0;
    }
    for (int32_t o = 0; o < race_object_count; o++) {
      const TrackObject* t = &race_objects[o];
      EXPECT_GE(t->point, first_feature);
      EXPECT_LT(t->point, last_cell);
      float progress, lateral;
      race_track_coords(t->x, t->z, t->point, &progress, &lateral);
      EXPECT_NEAR(progress, 4.0f * (float)t->point, 1e-3f);
      if (t->kind == TOK_ROCK) { EXPECT_LE(math_fabs(lateral), race_seg_half_width[t->point] - 0.6f + 1e-4f); }
    }
  }
  EXPECT_GT(runs, 0);
}

TEST_F(RaceCourse, SentryCountNeedsTwentyThreeCellsAndStopsAtFour) {
  for (int32_t x = -20; x < 20; x++) {
    EXPECT_EQ(race_sentry_count_for(x, 7, 22), 0);
    EXPECT_EQ(race_sentry_count_for(x, 7, -5), 0);
    EXPECT_EQ(race_sentry_count_for(x, 7, 23), 1);
    int32_t many = race_sentry_count_for(x, 7, 255);
    EXPECT_GE(many, 2);
    EXPECT_LE(many, 4);
  }
}

TEST_F(RaceCourse, SentriesStandOnTheBanksFacingTheWater) {
  for (const RaceStartCell& c : {k_race_long_river, k_race_river_mouth}) {
    build(c, 0);
    ASSERT_GT(race_sentry_count, 0);
    for (int32_t l = 0; l < race_sentry_count; l++) {
      const RaceSentry* s = &race_sentries[l];
      ASSERT_LE(s->point, race_seg_count - 2);
      float progress, lateral;
      race_track_coords(s->x, s->z, s->point, &progress, &lateral);
      EXPECT_NEAR(lateral, (float)s->side * (race_seg_half_width[s->point] + 3.4f), 1e-3f);
      // Facing the water: the heading points back across the course.
      float fx = math_sin(s->yaw), fz = math_cos(s->yaw);
      float toward = fx * race_seg_dir_z[s->point] - fz * race_seg_dir_x[s->point];
      EXPECT_LT(toward * (float)s->side, -0.99f);
      EXPECT_GE(s->ground_height, 0.0f);
      EXPECT_TRUE(s->model == 6 || s->model == 15);
      EXPECT_EQ(s->reload, 1.0f);
      EXPECT_EQ(s->active, 1);
    }
  }
}

TEST_F(RaceCourse, SpinZonesKeepAwayFromTheEndsAndTheRuns) {
  int32_t zones = 0;
  for (const RaceStartCell& c : {k_race_long_river, k_race_river_mouth, k_race_short_mouth}) {
    for (int32_t seed : {0, 0x2468ACE1, 0x0BADF00D}) {
      build(c, seed);
      EXPECT_LE(race_spin_zone_count, 1 + (int32_t)((race_track_hash >> 3) % 3u));
      for (int32_t z = 0; z < race_spin_zone_count; z++) {
        const RaceSpinZone* s = &race_spin_zones[z];
        int32_t p = race_find_point(s->x, s->z);
        // The zone lies beside its point, so the nearest point may be a neighbour.
        EXPECT_GE(p, 27);
        EXPECT_LE(p, race_seg_count - 28);
        bool calm = false;
        for (int32_t q = p - 1; q <= p + 1; q++) calm = calm || !(race_seg_flags[q] & (RSF_OBSTACLE_RUN | RSF_ISLANDS));
        EXPECT_TRUE(calm);
        EXPECT_LE(s->radius, 6.5f);
        zones++;
      }
    }
  }
  EXPECT_GT(zones, 0);
}

TEST_F(RaceCourse, ClearanceMeasuresTheFreeLandBesideThePoints) {
  build(k_race_long_river, 0);
  int32_t open = 0;
  for (int32_t i = 0; i < race_seg_count; i++) open += race_seg_clearance[i][0] == 200 && race_seg_clearance[i][1] == 200;
  EXPECT_GT(open, race_seg_count / 4);  // most of a winding river has open land on both sides
  // A seeded course doubles back in its bends: somewhere the far water is near.
  build(k_race_long_river, 0x2468ACE1);
  int32_t near = 0;
  for (int32_t i = 0; i < race_seg_count; i++) near += race_seg_clearance[i][0] < 200 || race_seg_clearance[i][1] < 200;
  EXPECT_GT(near, 0);
}

// Whole courses, bit for bit. These numbers are the same in gcc and clang builds, optimised and
// not; a change to any of them is a change of every course a live race builds.
TEST_F(RaceCourse, CourseFingerprintsArePinned) {
  struct Case {
    RaceStartCell cell;
    int32_t seed;
    uint32_t fingerprint;
  };
  const Case cases[] = {
      {{1, 12, -13}, 0, 0x3029ccfcu},
      {{1, -67, -28}, 0, 0x48937171u},
      {{1, -70, 67}, 0, 0xcf55d824u},
      {{77, 4996, -3032}, 0, 0xc1255200u},
      {{77, 4918, -3037}, 0, 0xe11bddc2u},
      {{1, 12, -13}, (int32_t)0x2468ace1u, 0xff2c236du},
      {{1, -67, -28}, (int32_t)0x2468dce1u, 0xa0aa8746u},
      {{77, 4954, -2951}, (int32_t)0x2468bce1u, 0x416aaddbu},
      {{77, 5082, -2910}, (int32_t)0x2468ece1u, 0x7eb7d607u},
  };
  for (const Case& c : cases) {
    build(c.cell, c.seed);
    EXPECT_EQ(race_course_fingerprint(), c.fingerprint) << c.cell.world << ": " << c.cell.x << ", " << c.cell.y
                                                        << " seed " << c.seed;
  }
  // Building again gives the same course (nothing is carried over from the last build).
  build(cases[0].cell, cases[0].seed);
  EXPECT_EQ(race_course_fingerprint(), cases[0].fingerprint);
}

TEST_F(RaceCourse, AKeptCourseIsNotBuiltAgainAndItsMovingPartsArePutBack) {
  race_test_keep_course = 1;
  build(k_race_long_river, (int32_t)0x2468ace1u);
  uint32_t fingerprint = race_course_fingerprint();
  int32_t generation = race_zone_generation, objects = race_object_count;
  std::vector<TrackObject> built(race_objects, race_objects + objects);
  RaceSentry sentry = race_sentries[0];
  // A race pushes and knocks away objects, adds its floating logs and destroys a sentry.
  race_objects[0].drift_x = 3.0f;
  race_objects[1].removed = 1;
  race_object_count++;
  race_sentries[0].active = 0;
  race_sentries[0].reload = 0.2f;
  build(k_race_long_river, (int32_t)0x2468ace1u);
  EXPECT_EQ(race_zone_generation, generation) << "the scenery caches keyed on the course stay valid";
  EXPECT_EQ(race_course_fingerprint(), fingerprint);
  ASSERT_EQ(race_object_count, objects);
  EXPECT_EQ(std::memcmp(race_objects, built.data(), sizeof(TrackObject) * (size_t)objects), 0);
  EXPECT_EQ(std::memcmp(&race_sentries[0], &sentry, sizeof sentry), 0);
  // Another seed, another world or a cleared course is built.
  build(k_race_long_river, (int32_t)0x2468dce1u);
  EXPECT_EQ(race_zone_generation, generation + 1);
  build(k_race_long_river, (int32_t)0x2468ace1u);
  EXPECT_EQ(race_zone_generation, generation + 2);
  race_course_clear();
  build(k_race_long_river, (int32_t)0x2468ace1u);
  EXPECT_EQ(race_zone_generation, generation + 3);
  EXPECT_EQ(race_course_fingerprint(), fingerprint);
}

// The cell range has no edge: the cell after 2^31 - 1 is -2^31. Courses traced and seeded at
// both ends of it (live races of epochs across their range) are built whole, their sentries
// hashed from the cells beside the start, and the nearest start searched across the edge; the
// sanitizer build reports any sum of a cell and an offset that overflows.
TEST_F(RaceCourse, CoursesAndLiveRacesAtTheEndsOfTheCellRangeAreBuilt) {
  struct Cell {
    int32_t x, y;
  };
  static const Cell cells[12] = {
      {INT32_MAX, 0},         {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MIN},     {INT32_MAX - 1, -5},
      {INT32_MIN, 0},         {INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MAX},     {INT32_MIN + 1, 7},
      {0, INT32_MAX},         {-3, INT32_MIN},        {INT32_MAX - 2, INT32_MIN + 2}, {12, -13},
  };
  static const int32_t epochs[5] = {0, 1, 1000, INT32_MAX, INT32_MIN};
  int32_t sentries_at_the_end = 0;
  for (int32_t k = 0; k < 12; k++) {
    const Cell& c = cells[k];
    // The course the river gives, then a live race's of an epoch (each epoch at some ends).
    for (int32_t e : {-1, k % 5}) {
      int32_t seed = e < 0 ? 0 : (int32_t)race_seed_from_epoch(c.x, c.y, epochs[e]);
      build({1, c.x, c.y}, seed);
      // A cell off the rivers traces a course of one point.
      ASSERT_GE(race_seg_count, seed == 0 ? 1 : 2) << c.x << ", " << c.y << " epoch " << e;
      ASSERT_LE(race_seg_count, RACE_MAX_POINTS);
      for (int32_t i = 0; i < race_seg_count; i++)
        ASSERT_TRUE(math_fabs(race_seg_x[i]) < 1.0e5f && math_fabs(race_seg_z[i]) < 1.0e5f)
            << c.x << ", " << c.y << " epoch " << e << " point " << i;
      // The traced cells step one cell at a time, over the edge as anywhere else.
      for (int32_t l = 1; l < race_cell_count && seed == 0; l++) {
        uint32_t dx = (uint32_t)race_cells_x[l] - (uint32_t)race_cells_x[l - 1];
        uint32_t dy = (uint32_t)race_cells_y[l] - (uint32_t)race_cells_y[l - 1];
        ASSERT_EQ((dx + 1u <= 2u) + (dy + 1u <= 2u), 2) << l;
      }
      if (c.x >= INT32_MAX - 3) sentries_at_the_end += race_sentry_count;
    }
  }
  EXPECT_GT(sentries_at_the_end, 0) << "the sentries' cells beside a start at the end were hashed";
  // A live race's epoch counts on past the end of its range in the two-minute steps since it began.
  online_mode = 1;
  race_live_scheduled = 1;
  race_live_cell_x = INT32_MAX, race_live_cell_y = INT32_MIN;
  race_live_epoch = INT32_MAX;
  plat_test_set_tick(true, 1000);
  race_live_epoch_tick = 1000u - 3u * 120000u;
  race_choose_seed(INT32_MAX, INT32_MIN, 0);
  EXPECT_EQ((uint32_t)race_track_seed, race_seed_from_epoch(INT32_MAX, INT32_MIN, INT32_MIN + 2));
  online_mode = 0;
  race_live_scheduled = 0;
  race_live_epoch = 0;
  plat_test_set_tick(false, 0);
  // The start nearest an airship at the corner where the ends meet, searched on both sides.
  for (const Cell& ship : {Cell{INT32_MAX, INT32_MAX}, Cell{INT32_MIN, INT32_MIN + 1}}) {
    ship_cell_x = ship.x, ship_cell_y = ship.y;
    if (race_find_start_near_ship()) {
      int64_t dx = (int32_t)((uint32_t)race_near_start_x - (uint32_t)ship.x);
      int64_t dy = (int32_t)((uint32_t)race_near_start_y - (uint32_t)ship.y);
      EXPECT_LE(dx * dx + dy * dy, 2 * 48 * 48);
    }
  }
  ship_cell_x = ship_cell_y = 0;
}

}  // namespace
