// The race's moving water and the drape: instances lifted onto a course that drops, marked
// instances left at their heights, the lookup shared by neighbours, the rock's water line, and
// the effects that come and go with the boats, the rings and the drops, and the rain.
#include <gtest/gtest.h>

#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "core/math.h"
#include "race/course.h"
#include "race/race.h"
#include "race/scenery.h"
#include "render/model_kit.h"
#include "scene/scene.h"

namespace {

// A straight course up +z of 200 points, half-width 10, that falls 4 units after point 99.
void drop_course() {
  race_seg_count = 200;
  race_track_hash = 0x2468ACEu;
  race_zone_generation++;
  for (int32_t i = 0; i < 200; i++) {
    race_seg_x[i] = 0.0f;
    race_seg_z[i] = 4.0f * (float)i;
    race_seg_dir_x[i] = 0.0f;
    race_seg_dir_z[i] = 1.0f;
    race_seg_half_width[i] = 10.0f;
    race_seg_flags[i] = 0;
    race_seg_height[i] = i < 100 ? 0.0f : -4.0f;
    race_seg_clearance[i][0] = race_seg_clearance[i][1] = 200;
    race_land_kind[i] = 1;
    race_town_row[i] = 0;
  }
  race_seg_flags[99] = RSF_DROP;
  race_drop_count = 1;
  race_track_length = 199.0f * 4.0f - 12.0f;
  race_object_count = race_spin_zone_count = race_sentry_count = 0;
  race_village_spot_count = 0;
  race_build_bounds();
}

void look_from(int32_t point) {
  RaceSceneView v = {};
  v.point = point;
  v.progress = 4.0f * (float)point;
  v.z = 4.0f * (float)point;
  race_view = v;
}

// One plain box at race (x, y, z); its index.
int32_t put_box(float x, float y, float z, float shape = 0.0f, float seed = 0.0f) {
  mdl_shape = shape;
  mdl_seed = seed;
  static const float grey[3] = {0.5f, 0.5f, 0.5f};
  race_box(x, y, z, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, grey, 4);
  mdl_shape = mdl_seed = 0.0f;
  return mdl_instance_count - 1;
}

float height_of(int32_t i) { return mdl_instances[i].r1[3]; }

struct RaceWater : ::testing::Test {
  void SetUp() override {
    mdl_begin_frame();
    race_origin_x = 30.0f;
    race_origin_z = -20.0f;
    race_height_base = 2.0f;
    game_time = 10.0f;
    memset(race_racers, 0, sizeof race_racers);
    race_racer_count = 0;
    race_effects_reset();
    memset(race_wake_count, 0, sizeof race_wake_count);
    drop_course();
    look_from(90);
  }
  void TearDown() override {
    race_drop_count = 0;
    race_racer_count = 0;
  }
};

}  // namespace

TEST_F(RaceWater, DrapeLiftsOntoTheSteppedSurfaceAndUnmarksPlacedInstances) {
  int32_t up = put_box(0.0f, 0.3f, 200.0f);
  int32_t down = put_box(1.0f, 0.3f, 600.0f);
  int32_t placed = put_box(0.0f, 3.0f, 300.0f);
  race_mark_placed(placed);
  // A rock below the drop: its water line code moves with the lift (4 x -2 = -8 steps of 100).
  int32_t rock = put_box(-2.0f, 0.1f, 640.0f, 88.0f, 13.0f + 100.0f * 80.0f);
  int32_t upstream_rock = put_box(0.0f, 0.1f, 100.0f, 88.0f, 13.0f + 100.0f * 80.0f);
  race_height_base = 0.0f;  // the rock upstream then lies on a surface of height 0: no lift
  race_drape_instances(upstream_rock, mdl_instance_count);
  EXPECT_FLOAT_EQ(mdl_instances[upstream_rock].ie[3], 13.0f + 8000.0f);
  EXPECT_FLOAT_EQ(height_of(upstream_rock), 0.1f);

  race_height_base = 2.0f;
  race_drape_instances(0, upstream_rock);
  EXPECT_FLOAT_EQ(height_of(up), 0.3f + 2.0f);
  EXPECT_FLOAT_EQ(height_of(down), 0.3f - 4.0f + 2.0f);
  EXPECT_FLOAT_EQ(height_of(placed), 3.0f) << "a marked instance keeps the height it was given";
  EXPECT_FLOAT_EQ(height_of(rock), 0.1f - 2.0f);
  EXPECT_FLOAT_EQ(mdl_instances[rock].ie[3], 13.0f + 8000.0f - 800.0f);
}

TEST_F(RaceWater, DrapeSharesTheLookupWithinTwoUnitsAndSkipsLevelWindows) {
  // 396 lies on point 99 (height 0); 397.5 is 1.5 away and shares that answer although the
  // water there has started to fall; 398.5 is 2.5 from the last lookup and looks anew.
  int32_t a = put_box(0.0f, 0.0f, 396.0f), b = put_box(0.0f, 0.0f, 397.5f), c = put_box(0.0f, 0.0f, 398.5f);
  race_drape_instances(0, mdl_instance_count);
  EXPECT_FLOAT_EQ(height_of(a), 2.0f);
  EXPECT_FLOAT_EQ(height_of(b), 2.0f);
  EXPECT_NEAR(height_of(c), 2.0f - 4.0f * 2.5f / 4.0f, 1e-4f);

  // Far below the drop every point in the window is at -4: one lift for all, even for a box
  // that stands above the drop.
  mdl_begin_frame();
  look_from(195);
  int32_t far_up = put_box(0.0f, 0.0f, 40.0f);
  race_drape_instances(0, mdl_instance_count);
  EXPECT_FLOAT_EQ(height_of(far_up), -4.0f + 2.0f);

  // A course without drops is left as it was built.
  mdl_begin_frame();
  race_drop_count = 0;
  int32_t flat = put_box(0.0f, 0.5f, 600.0f);
  race_drape_instances(0, mdl_instance_count);
  EXPECT_FLOAT_EQ(height_of(flat), 0.5f);
}

TEST_F(RaceWater, SurfaceHeightSearchesFromTheHintAndFallsBackToAFullSearch) {
  struct Case {
    int32_t hint;
    float z, height;
    int32_t point;
  } cases[] = {
      {-1, 600.0f, -4.0f, 150},  // no hint: the full search
      {0, 600.0f, -4.0f, 150},   // 8 local steps end 280 units short: the full search
      {95, 200.0f, 0.0f, 63},    // 8 steps back from the hint end within 80 units: kept
      {5000, 40.0f, 0.0f, 10},   // out of range
  };
  for (const Case& c : cases) {
    int32_t hint = c.hint;
    EXPECT_FLOAT_EQ(race_surface_height_at(3.0f, c.z, &hint), c.height) << c.hint;
    EXPECT_EQ(hint, c.point) << c.hint;
  }
}

TEST_F(RaceWater, BoatFoamFollowsSpeedAndAirAndTheKitIsRestored) {
  race_drop_count = 0;  // no drop foam to share the boats' seeds
  race_racer_count = 1;
  Racer* r = &race_racers[0];
  r->z = 360.0f;
  r->point = 90;
  struct Case {
    float speed;
    int32_t airborne;
    int32_t patches;
  } cases[] = {{10.0f, 0, 4}, {4.0f, 0, 0}, {10.0f, 1, 0}};
  for (const Case& c : cases) {
    mdl_begin_frame();
    r->speed = c.speed;
    r->airborne = c.airborne;
    race_scene_dynamic();
    int32_t patches = 0;
    for (int32_t i = 0; i < mdl_instance_count; i++)
      patches += mdl_instances[i].ie[3] == 46.0f && mdl_instances[i].ic[3] == 20.0f ? 1 : 0;
    EXPECT_EQ(patches, c.patches) << c.speed << " " << c.airborne;
    EXPECT_EQ(mdl_seed, 0.0f);
    EXPECT_EQ(mdl_alpha, 1.0f);
    EXPECT_EQ(mdl_glow, 0.0f);
  }
}

TEST_F(RaceWater, RingsLeaveOutPiecesOverLandAndDropFoamComesIntoRange) {
  race_drop_count = 0;
  race_shock_rings[0] = {0.0f, 360.0f, 1.0f};  // radius 12.5 on water 20 wide
  race_scene_dynamic();
  int32_t pieces = 0;
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    const Instance& in = mdl_instances[i];
    if (in.ie[3] != 40.0f) continue;
    pieces++;
    EXPECT_LE(math_fabs(in.r0[3] - race_origin_x), 10.5f) << "a piece over the bank";
  }
  EXPECT_GT(pieces, 0);
  EXPECT_LT(pieces, 44);
  race_shock_rings[0].age = 0.0f;

  // The foam at the drop of point 99 is drawn from 70 points before it.
  race_drop_count = 1;
  int32_t counts[2];
  int32_t views[2] = {28, 40};
  for (int32_t v = 0; v < 2; v++) {
    mdl_begin_frame();
    look_from(views[v]);
    race_scene_dynamic();
    counts[v] = 0;
    for (int32_t i = 0; i < mdl_instance_count; i++) {
      float s = mdl_instances[i].ie[3];
      counts[v] += s >= 44.0f && s <= 47.0f && mdl_instances[i].r2[3] - race_origin_z > 390.0f ? 1 : 0;
    }
  }
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1], 5 + 4 + 7);
}

// The race's effects pass adds rain in the rain weather only: 0.45 x 420 streaks over the field
// around the player's boat, which the race keeps at (60, 60).
TEST_F(RaceWater, RainFallsAroundThePlayerInTheRainWeatherOnly) {
  const uint32_t state = game_state;
  game_state = FAC;
  race_active = 1;
  race_drop_count = 0;
  for (int32_t weather = 0; weather < 4; weather++) {
    race_set_weather(weather);
    mdl_begin_frame();
    scene_race_effects();
    int32_t streaks = 0;
    for (int32_t i = 0; i < mdl_instance_count; i++) {
      const Instance& in = mdl_instances[i];
      if (in.ic[3] != 5.0f || in.ih[1] != 0.2f || in.ie[2] != 0.22f) continue;
      streaks++;
      EXPECT_GE(in.r0[3], 46.0f);
      EXPECT_LE(in.r0[3], 72.0f);
      EXPECT_GE(in.r2[3], 46.0f);
      EXPECT_LE(in.r2[3], 72.0f);
    }
    EXPECT_EQ(streaks, weather == 3 ? 189 : 0) << "weather " << weather;
    EXPECT_EQ(mdl_alpha, 1.0f);
    EXPECT_EQ(mdl_glow, 0.0f);
  }
  race_set_weather(0);
  race_active = 0;
  game_state = state;
}

// The fall's spray and foam jets blend over the pool: they come with the effects (26 puffs and
// 22 jets of seed 2, placed so the drape leaves them), not with the opaque scene of the fall.
TEST_F(RaceWater, TheFallsSprayComesWithTheBlendedEffects) {
  auto spray = [] {
    int32_t k = 0;
    for (int32_t i = 0; i < mdl_instance_count; i++)
      if (mdl_instances[i].ic[3] == 20.0f && mdl_instances[i].ie[3] == 2.0f) {
        k++;
        EXPECT_GT(mdl_instances[i].r1[3], 5000.0f) << "marked placed";
      }
    return k;
  };
  race_waterfall(99);
  EXPECT_EQ(spray(), 0);
  mdl_begin_frame();
  race_scene_dynamic();
  EXPECT_EQ(spray(), 26 + 22);
  EXPECT_EQ(mdl_seed, 0.0f);
  EXPECT_EQ(mdl_alpha, 1.0f);
}
