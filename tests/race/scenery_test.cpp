// The race's scenery without a GL context: the static meshes and their draw window, the
// weathers, the scenery cache's store and copy, the boat's needles and shake, the building and
// arch rules, the waterfall and the plants, and the scene's marks on a traced and a seeded course.
#include <gtest/gtest.h>

#include <cstring>

#include "app/update.h"
#include "core/math.h"
#include "race/scenery.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "course_support.h"

namespace {

// A straight course up +z, 4 units a point, of half-width w, no flags, open land on both sides.
void straight_course(int32_t n, float w) {
  race_seg_count = n;
  race_drop_count = 0;
  race_track_hash = 0x1234567u;
  // race_main_arch_point keeps its answer until this number changes, so a test that edits the
  // course and wants a new search must raise it again.
  race_zone_generation++;
  for (int32_t i = 0; i < n; i++) {
    race_seg_x[i] = 0.0f;
    race_seg_z[i] = 4.0f * (float)i;
    race_seg_dir_x[i] = 0.0f;
    race_seg_dir_z[i] = 1.0f;
    race_seg_half_width[i] = w;
    race_seg_flags[i] = 0;
    race_seg_height[i] = 0.0f;
    race_seg_clearance[i][0] = race_seg_clearance[i][1] = 200;
    race_land_kind[i] = 1;
    race_town_row[i] = 0;
  }
  // The length ends 12 units, or three points, short of the last point: 100 points give 99 * 4 -
  // 12 = 384, while the last point lies at z = 396.
  race_track_length = (float)(n - 1) * 4.0f - 12.0f;
  race_village_spot_count = 0;
  race_build_bounds();
}

// Puts the view on the middle line at a point and zeroes every other field, so nothing carries
// over from an earlier view. The point must lie below race_seg_count.
void view_at(int32_t point) {
  RaceSceneView v = {};
  v.point = point;
  v.progress = 4.0f * (float)point;
  v.x = race_seg_x[point];
  v.z = race_seg_z[point];
  race_view = v;
}

// Counts from first up to the current end of the instance stream, so it must run before the next
// mdl_begin_frame. The predicate is a plain function pointer, so a lambda passed here cannot
// capture.
int32_t count_if(int32_t first, bool (*pred)(const Instance&)) {
  int32_t n = 0;
  for (int32_t i = first; i < mdl_instance_count; i++) n += pred(mdl_instances[i]) ? 1 : 0;
  return n;
}

bool is_rock(const Instance& in) { return in.ie[1] == 88.0f; }

}  // namespace

// The course, the view, the camera and the instance stream are globals shared by all tests, so
// each test starts from the values set here.
struct RaceScenery : RaceCourseTest {
  void SetUp() override {
    RaceCourseTest::SetUp();
    mdl_begin_frame();
    race_origin_x = race_origin_z = 0.0f;
    race_height_base = 0.0f;
    // -1 marks the store as holding nothing valid, so the first race_scenery_cache of a test
    // builds instead of copying scenery left by another course.
    race_scenery_count = -1;
    cam_forward = vec3_make(0.0f, -0.3f, 1.0f);
    game_time = 10.0f;
  }
};

TEST(RaceWeather, PresetsAsWrittenAndPickedByTheLowBits) {
  // Column sums catch a slip in any row.
  float sums[4] = {};
  for (const RaceWeatherPreset& p : RACE_WEATHER_PRESETS)
    for (int32_t i = 0; i < 3; i++) sums[0] += p.light[i], sums[1] += p.sun[i], sums[2] += p.fog[i], sums[3] += p.ambient[i];
  // The twelve terms are the light components written out one by one. The sums below have one term
  // for each preset, its three channels already added up.
  EXPECT_NEAR(sums[0], 0.5f + 0.9f - 0.42f + 0.7f + 0.62f - 0.5f - 0.75f + 0.42f + 0.5f + 0.25f + 0.95f + 0.2f, 1e-5f);
  EXPECT_NEAR(sums[1], 8.5f + 7.2f + 6.8f + 2.5f, 1e-5f);
  EXPECT_NEAR(sums[2], 0.57f + 0.79f + 0.78f + 0.55f, 1e-5f);
  EXPECT_NEAR(sums[3], 3.75f + 3.8f + 2.16f + 5.25f, 1e-5f);
  // Only the two low bits count: 7 & 3 = 3, and further down 6 & 3 = 2.
  race_set_weather(7);
  EXPECT_EQ(race_weather, 3);
  EXPECT_FLOAT_EQ(race_fog_colour[0], 0.17f);
  EXPECT_FLOAT_EQ(race_sun_dir.y, 0.95f);
  race_set_weather(6);
  EXPECT_EQ(race_weather, 2);
  EXPECT_FLOAT_EQ(race_sun_colour[0], 3.8f);
  EXPECT_FLOAT_EQ(race_ambient_colour[2], 0.7f);
  // The weather is global and outlives the test, so it goes back to 0.
  race_set_weather(0);
}

TEST_F(RaceScenery, WaterMeshPacksHeightFlowAndKeepsOneWinding) {
  build(k_race_long_river, 0x2468ACE1);  // a seeded course with drops
  ASSERT_GT(race_drop_count, 0);
  int32_t n = race_seg_count;
  ASSERT_EQ(race_water_points, n);
  // A row has 11 vertices, hence 10 quads between two rows, and 10 * 2 triangles * 3 indices = 60.
  EXPECT_EQ(race_water_index_count, (n - 1) * 60);
  for (int32_t i = 1; i < n; i += 7) {
    // Column 5 is the middle of the columns 0 to 10, and each vertex takes 6 floats. Row 0 is left
    // out because its distance does not follow the 4-unit rule, as checked after the loop.
    const float* mid = &race_water_vertices[(i * 11 + 5) * 6];
    EXPECT_NEAR(mid[3] * 1000.0f, race_seg_x[i], 0.01f);
    EXPECT_FLOAT_EQ(mid[2], 4.0f * (float)i);
    // The shader's decoding of float 4 gives the height back to an eighth and the flow level.
    float v = (float)math_floor_int(1000.0f * mid[4] + 0.5f);
    // The packed number is 16 * 8 * (height + 64) + flow, stored in thousandths. Height 3 with
    // flow 4 gives 536 * 16 + 4 = 8580, and back: floor(8580 / 16) = 536, 536 / 8 - 64 = 3.
    // Rounding to an eighth is off by 0.0625 at most, hence the tolerance.
    EXPECT_NEAR((float)math_floor_int(v / 16.0f) * 0.125f - 64.0f, race_seg_height[i], 0.0626f);
    // The flow level is the remainder, so it has to stay within 0 to 15; a 16 would read as the
    // next height step with flow 0.
    int32_t flow = (int32_t)v % 16;
    EXPECT_EQ(flow, (race_seg_flags[i] & RSF_OBSTACLE_RUN) ? 13 : 4) << i;
    // The outer columns hang 1.2 beyond the edges.
    const float* c0 = &race_water_vertices[(i * 11 + 0) * 6];
    const float* c1 = &race_water_vertices[(i * 11 + 1) * 6];
    EXPECT_NEAR(c0[0], c1[0] - 1.2f, 1e-4f);
  }
  EXPECT_FLOAT_EQ(race_water_vertices[5 * 6 + 2], -3.0f);
  int32_t flipped = 0;
  for (int32_t k = 0; k < race_water_index_count; k += 3) {
    const float* A = &race_water_vertices[race_water_indices[k] * 6];
    const float* B = &race_water_vertices[race_water_indices[k + 1] * 6];
    const float* C = &race_water_vertices[race_water_indices[k + 2] * 6];
    // Twice the signed area of the triangle in the plane of floats 3 and 5. A triangle of no area
    // gives 0 and is not counted as flipped.
    flipped += (B[5] - A[5]) * (C[3] - A[3]) - (C[5] - A[5]) * (B[3] - A[3]) < 0.0f ? 1 : 0;
  }
  EXPECT_EQ(flipped, 0);
}

TEST_F(RaceScenery, DrawWindowTakesTheRowsBehindTheStartAndRefusesAStaleMesh) {
  build(k_race_long_river, 0);
  int32_t n = race_seg_count;
  // The window at point 200 reaches to point 290, so the course must be longer than that for the
  // counts below to be uncut.
  ASSERT_GT(n, 300);
  RaceMeshWindow w;
  ASSERT_TRUE(race_track_mesh_window(0, &w));
  EXPECT_EQ(w.water_first, 0);
  EXPECT_EQ(w.water_count, 90 * 60);
  EXPECT_EQ(w.bank_first[0], 0);
  // The banks have 8 extra rows before the start, which are drawn when the window begins at row 0.
  // A row gap takes 16 quads, or 96 indices.
  EXPECT_EQ(w.bank_count, (90 + 8) * 96);
  // Both banks share one index buffer. One side has n + 8 rows and so n + 7 gaps, and the other
  // side starts right behind them.
  EXPECT_EQ(w.bank_first[1], (n + 7) * 96);
  ASSERT_TRUE(race_track_mesh_window(200, &w));
  // The window runs from 40 rows behind the point to 90 ahead: 200 - 40 = 160, and 40 + 90 = 130
  // gaps. At point 0 there is nothing behind, which leaves 90.
  EXPECT_EQ(w.water_first, 160 * 60);
  EXPECT_EQ(w.water_count, 130 * 60);
  EXPECT_EQ(w.bank_first[0], (160 + 8) * 96);
  EXPECT_EQ(w.bank_first[1], (160 + 8 + n + 7) * 96);
  EXPECT_EQ(w.bank_count, 130 * 96);
  ASSERT_TRUE(race_track_mesh_window(n - 1, &w));
  // Near the end the window is cut at the last gap, so first and count together make n - 1.
  EXPECT_EQ(w.water_first / 60 + w.water_count / 60, n - 1);
  EXPECT_LE(w.bank_first[1] + w.bank_count, race_bank_index_count);
  // Another point count than the meshes were built for: nothing is drawn.
  race_seg_count = n - 5;
  EXPECT_FALSE(race_track_mesh_window(100, &w));
  race_seg_count = n;
}

TEST_F(RaceScenery, BankBandEndsAtTheClearanceAndTheProfileStandsTheScenery) {
  build(k_race_long_river, 0);
  int32_t n = race_seg_count;
  int32_t limited = 0;
  for (int32_t i = 0; i < n; i += 3) {
    for (int32_t s = 0; s < 2; s++) {
      float c = race_effective_half_width(i, 4.0f * (float)i);
      // The clearance limits the band, but 0.4 beyond the edge is always granted. With c = 8, a
      // clearance of 20 gives a reach of 20 and a clearance of 5 gives 8.4.
      float reach = math_fmax(c + 0.4f, (float)race_seg_clearance[i][s]);
      const float* d = race_bank_profile_dist[i][s];
      for (int32_t m = 2; m < RACE_BANK_SAMPLES; m++) {
        EXPECT_LE(d[m], reach + 1e-4f) << i << " " << s << " " << m;
        EXPECT_GE(d[m], math_fmin(c + RACE_BANK_OFFSETS[m], c + 0.4f) - 1e-4f);
      }
      // An uncut band ends 86 beyond the edge, so a last sample nearer than that was shortened by
      // the clearance.
      limited += d[16] < c + 86.0f - 0.01f ? 1 : 0;
      // Between samples the height is interpolated; before and beyond the profile it is held.
      const float* h = race_bank_profile_height[i][s];
      EXPECT_EQ(race_bank_height(i, s, d[0] - 5.0f), h[0]);
      EXPECT_EQ(race_bank_height(i, s, d[16] + 50.0f), h[16]);
      // A short clearance can press samples together; with hardly any distance between them the
      // midpoint says nothing about interpolation.
      if (d[4] - d[3] > 0.1f) {
        EXPECT_NEAR(race_bank_height(i, s, 0.5f * (d[3] + d[4])), 0.5f * (h[3] + h[4]), 1e-3f);
      }
    }
  }
  EXPECT_GT(limited, 0) << "somewhere a neighbouring stretch cuts the band short";
}

TEST(RaceSceneryCache, StoresSixThousandAndRefusesMore) {
  mdl_begin_frame();
  // One box more than the store holds. Each carries its index, read back from ic[0], which shows
  // that the last stored one is really number 5999.
  for (int32_t i = 0; i < 6001; i++) mdl_box(1.0f, 1.0f, 1.0f, 0.0f, (float)i, 0.0f, 0.0f, 6);
  EXPECT_EQ(race_scenery_store_build(0, 6000), 6000);
  EXPECT_EQ(race_scenery_count, 6000);
  EXPECT_EQ(race_scenery_store[5999].ic[0], 5999.0f);
  // Too many instances are refused whole, not cut to fit, and the valid store from the call before
  // is given up as well.
  EXPECT_EQ(race_scenery_store_build(0, 6001), -1);
  EXPECT_EQ(race_scenery_count, -1);
  EXPECT_EQ(race_scenery_copy_back(), 0) << "nothing valid is stored";
  // The copy stops at the stream's end.
  race_scenery_store_build(0, 6000);
  // Room for 2500 of the 6000 stored instances is left in the stream.
  mdl_instance_count = MDL_MAX_INSTANCES - 2500;
  EXPECT_EQ(race_scenery_copy_back(), 2500);
  EXPECT_EQ(mdl_instance_count, MDL_MAX_INSTANCES);
  EXPECT_EQ(race_scenery_copy_back(), 0);
  EXPECT_EQ(mdl_instance_count, MDL_MAX_INSTANCES);
}

TEST_F(RaceScenery, CacheHoldsWhileTheCameraTurnsSlowlyAndRebuildsPastTheThreshold) {
  build(k_race_long_river, 0);
  view_at(120);
  auto frame = [](float angle) {
    // Only the heading turns while the downward part stays at -0.3, so the angle alone decides
    // between copy and rebuild.
    cam_forward = vec3_make(math_sin(angle), -0.3f, math_cos(angle));
    mdl_begin_frame();
    race_scenery_cache();
    return mdl_instance_count;
  };
  int32_t built = frame(0.0f);
  ASSERT_GT(built, 500);
  ASSERT_EQ(race_scenery_count, built) << "the build fits the store";
  // A marked stored instance shows whether the next frame copied or built.
  race_scenery_store[0].ic[0] = -7.0f;
  const float degree = 0.0174533f;
  for (int32_t d = 1; d <= 3; d++) {
    EXPECT_EQ(frame((float)d * degree), built);
    EXPECT_EQ(mdl_instances[0].ic[0], -7.0f) << "copied at " << d << " degrees";
  }
  // Each frame turns one degree from the last, yet the fourth rebuilds, because the angle is
  // measured from the build and not from the previous frame. At 3 degrees the dot is still
  // 0.99863.
  frame(4.0f * degree);  // 4 degrees from the build: dot 0.99756 < 0.998
  EXPECT_NE(mdl_instances[0].ic[0], -7.0f) << "rebuilt";
  // Moving 1.5 units or a new fog colour rebuilds too.
  race_scenery_store[0].ic[0] = -7.0f;
  // The heading stays as in the last build, so only the move of 1.6 can cause this rebuild.
  race_view.x += 1.6f;
  frame(4.0f * degree);
  EXPECT_NE(mdl_instances[0].ic[0], -7.0f);
  race_scenery_store[0].ic[0] = -7.0f;
  race_set_weather(1);
  frame(4.0f * degree);
  EXPECT_NE(mdl_instances[0].ic[0], -7.0f);
  race_set_weather(0);
}

TEST_F(RaceScenery, BandSkipsDropPoints) {
  straight_course(120, 8.0f);
  for (int32_t i = 0; i < 120; i++) race_land_kind[i] = 0;  // woods: tree rows everywhere
  view_at(40);
  mdl_begin_frame();
  // Drawn alone, the two sides of point 50 give the number of instances that the whole band must
  // lose when that point becomes a drop.
  race_bank_band(50, -1);
  race_bank_band(50, 1);
  int32_t woods = mdl_instance_count;
  ASSERT_GT(woods, 0);
  race_seg_flags[50] = RSF_DROP;
  race_scenery_count = -1;
  mdl_begin_frame();
  race_scenery_cache();
  int32_t with_drop = mdl_instance_count;
  race_seg_flags[50] = 0;
  // View and weather are unchanged, so without this the cache would copy the scenery built with
  // the drop and the difference would be 0.
  race_scenery_count = -1;
  mdl_begin_frame();
  race_scenery_cache();
  EXPECT_EQ(mdl_instance_count - with_drop, woods);
}

TEST(RaceBoat, NeedlesShakeAndFittings) {
  struct Case {
    float speed, needle;
  } speeds[] = {{0.0f, -2.2f}, {30.0f, 1.0f}, {42.0f, 2.28f}, {90.0f, 2.28f}, {-5.0f, -2.2f}};
  // The needle turns evenly, 3.2 over 30 units of speed from -2.2, and is held below 0 and above
  // 42: -2.2 + 42 * 3.2 / 30 = 2.28.
  for (const Case& c : speeds) EXPECT_NEAR(race_speed_needle(c.speed), c.needle, 1e-5f) << c.speed;
  EXPECT_NEAR(race_throttle_needle(-1.0f, 0), -2.6f, 1e-6f);
  EXPECT_NEAR(race_throttle_needle(1.0f, 0), -1.4f, 1e-6f);
  EXPECT_NEAR(race_throttle_needle(1.0f, 1), 1.6f, 1e-6f);
  EXPECT_NE(race_hit_shake(1.7f), 0.0f);
  EXPECT_EQ(race_hit_shake(1.6f), 0.0f);
  EXPECT_EQ(race_hit_shake(0.2f), 0.0f);
  // The limit itself is already too far. A second argument of 1 leaves the fittings off even at 0.
  EXPECT_FALSE(race_boat_fittings(625.0f, 0));
  EXPECT_TRUE(race_boat_fittings(624.9f, 0));
  EXPECT_TRUE(race_boat_fittings(0.0f, 0));
  EXPECT_FALSE(race_boat_fittings(0.0f, 1));
}

TEST(RaceBoat, CloseViewReducesTheDriverToTwoArmsAndHands) {
  game_time = 3.0f;
  for (int32_t driver : {-1, -3, 0x2A41}) {
    race_model_driver = driver;
    mdl_begin_frame();
    race_driver_model(0.3f, 12.0f, 1.0f, 0, 1);
    EXPECT_EQ(mdl_instance_count, 4) << driver;
    mdl_begin_frame();
    race_driver_model(0.3f, 12.0f, 1.0f, 0, 0);
    EXPECT_GT(mdl_instance_count, 15) << driver;
  }
  // Every boat kind draws, and the close view of the own boat leaves its fittings off.
  for (int32_t kind = 0; kind < 3; kind++) {
    // An empty view keeps the count free of whatever the last test looked at.
    race_view = {};
    mdl_begin_frame();
    race_vehicle_model(0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, kind, kind, 0.0f, 0.5f, 3.0f, 10.0f, 0, 0, 0, 0.0f);
    int32_t full = mdl_instance_count;
    mdl_begin_frame();
    // Only the thirteenth argument differs from the call above, so the smaller count comes from
    // the close view alone.
    race_vehicle_model(0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, kind, kind, 0.0f, 0.5f, 3.0f, 10.0f, 1, 0, 0, 0.0f);
    EXPECT_LT(mdl_instance_count, full) << kind;
    EXPECT_GT(mdl_instance_count, 40) << kind;
  }
}

TEST_F(RaceScenery, BuildingsKeepTheirRuleAndLandmarksOverrideOnlyTheirSpot) {
  build(k_race_long_river, 0);
  int32_t n = race_seg_count, placed = 0;
  for (int32_t i = 0; i < n; i++) {
    for (int32_t t = -1; t <= 1; t += 2) {
      int32_t type = race_building_type(i, t);
      if (type == 0) continue;
      placed++;
      EXPECT_GE(i, 8);
      EXPECT_LE(i, n - 14);
      EXPECT_EQ(i % 3, 0);
      EXPECT_LE(race_town_row[i], 30);
      // The mask 0x2F leaves bit 0x10 out, so a point with only that flag may carry a building.
      // The bounds checked above keep q between 5 and n - 11.
      for (int32_t q = i - 3; q <= i + 3; q++) EXPECT_EQ(race_seg_flags[q] & 0x2F, 0) << i;
      int32_t k = race_land_kind[i];
      if (k == 0) {
        EXPECT_TRUE(type >= 2 && type <= 4) << type;
      } else if (k == 2 || k == 3) {
        EXPECT_TRUE(type == 3 || type == 4) << type;
      } else if (k == 4) {
        EXPECT_TRUE(type == 2 || type == 3) << type;
      }
    }
  }
  // The checks in the loop pass trivially when nothing is placed, so a number of buildings is
  // required.
  EXPECT_GT(placed, 5);
  for (int32_t k = 0; k < 2; k++) {
    int32_t c = race_landmark_spot(k);
    ASSERT_GE(c, 0);
    // A spot holds the point times two plus a side bit: 241 is point 120 on side 1, and 240 is the
    // same point on side -1.
    int32_t p = c >> 1, t = (c & 1) ? 1 : -1;
    // race_building_type gives the ordinary rule and race_building_at puts the landmark over it,
    // as type 7 for the first and 8 for the second.
    EXPECT_EQ(race_building_at(p, t), 7 + k);
    EXPECT_EQ(race_building_at(p, -t), race_building_type(p, -t));
    EXPECT_EQ(race_building_at(p + 1, t), race_building_type(p + 1, t));
    EXPECT_TRUE(race_building_near(p + 2, t));
  }
}

TEST_F(RaceScenery, MainArchSearchesOutFromTheMiddle) {
  straight_course(100, 8.0f);
  // Buildings need a town row of 30 or less, so 255 rules them out everywhere.
  for (int32_t i = 0; i < 100; i++) race_town_row[i] = 255;  // no ordinary buildings
  EXPECT_EQ(race_main_arch_point(), 50);
  // A flagged point at the middle: the search alternates 50, 51, 49, 52, ... and stops at 55.
  race_seg_flags[50] = RSF_OBSTACLE_RUN;
  race_zone_generation++;
  // The flag at 50 blocks 46 to 54. Of the two nearest free points, 55 is tried before 45.
  EXPECT_EQ(race_main_arch_point(), 55);
  race_seg_flags[56] = RSF_BRIDGE;  // 55..60 now hold a flag within 4, so does 46
  race_zone_generation++;
  // 45 is five points from the flag at 50 and eleven from the one at 56, so it is the next free
  // point after 55.
  EXPECT_EQ(race_main_arch_point(), 45);
  // No clear stretch at all: no arch.
  for (int32_t i = 0; i < 100; i++) race_seg_flags[i] = RSF_DROP;
  race_zone_generation++;
  EXPECT_EQ(race_main_arch_point(), -1);
  // The answer is kept for the course: without a new key the old one stands.
  for (int32_t i = 0; i < 100; i++) race_seg_flags[i] = 0;
  // A failed search is remembered just like a found point, even though the course is clear again.
  EXPECT_EQ(race_main_arch_point(), -1);
}

TEST_F(RaceScenery, WaterfallDrawsOnlyInsideTheCourseWithSixColumnsAtLeast) {
  straight_course(60, 1.0f);
  race_drop_count = 1;
  // The bed falls by 3 between points 20 and 21.
  for (int32_t i = 0; i < 60; i++) race_seg_height[i] = i <= 20 ? 3.0f : 0.0f;
  view_at(18);
  for (int32_t p : {0, 58, 59}) {
    mdl_begin_frame();
    race_waterfall(p);
    EXPECT_EQ(mdl_instance_count, 0) << p;
  }
  mdl_begin_frame();
  race_waterfall(20);
  // A narrow river: six curtain columns of five slabs (seed 1, falling-water material).
  EXPECT_EQ(count_if(0, [](const Instance& in) { return in.ic[3] == 29.0f && in.ie[3] == 1.0f; }), 30);
  // r1[3] is the height of an instance. Nothing on this course stands above a few units, so a
  // value over 5000 can only be the mark.
  for (int32_t i = 0; i < mdl_instance_count; i++) EXPECT_GT(mdl_instances[i].r1[3], 5000.0f) << "marked placed";
  int32_t rocks = count_if(0, is_rock);
  // A side without room gets no bank rocks; the other side keeps its six.
  race_seg_clearance[20][0] = 3;
  mdl_begin_frame();
  race_waterfall(20);
  EXPECT_EQ(count_if(0, is_rock), rocks - 6);
}

TEST_F(RaceScenery, PlantsKeepOffTheWaterAndSpeciesZeroKeepsItsCrown) {
  straight_course(80, 6.0f);
  view_at(30);
  mdl_begin_frame();
  // The river is 6 wide to each side and z = 120 is point 30, so this plant stands 1.4 from the
  // edge and is refused.
  race_plant(6.0f + 1.4f, 0.0f, 120.0f, 0x5151u);  // within 1.5 of the edge
  EXPECT_EQ(mdl_instance_count, 0);
  race_plant(6.0f + 4.0f, 0.0f, 120.0f, 0x5151u);
  EXPECT_GT(mdl_instance_count, 0);
  race_seg_flags[30] = RSF_MOUTH;
  // x = 0 is the middle of the river, so only the mouth flag can make this spot clear.
  EXPECT_TRUE(race_clear_of_course(0.0f, 120.0f, 1.5f)) << "a mouth point is always clear";
  race_seg_flags[30] = 0;
  // The top card of species 0 stands at one height whatever the detail.
  float tops[3];
  for (int32_t d = 0; d < 3; d++) {
    mdl_begin_frame();
    // Place, size and seed stay the same, so a difference in height could only come from the
    // detail level.
    race_leaf_tree(0.0f, 0.0f, 0.0f, 5.6f, 0x77u, 0, d, nullptr);
    float top = -1e9f;
    for (int32_t i = 0; i < mdl_instance_count; i++)
      if (mdl_instances[i].ic[3] == 23.0f) top = math_fmax(top, mdl_instances[i].r1[3]);
    tops[d] = top;
  }
  EXPECT_NEAR(tops[1], tops[0], 1e-4f);
  EXPECT_NEAR(tops[2], tops[0], 1e-4f);
}

TEST_F(RaceScenery, VillagesAndTownsGrowNoBankPlants) {
  straight_course(80, 6.0f);
  view_at(30);
  auto drawn = [](int32_t kind, int32_t town) {
    int32_t total = 0;
    for (int32_t i = 20; i < 60; i++) {
      race_land_kind[i] = (uint8_t)kind;
      race_town_row[i] = (uint8_t)town;
    }
    for (int32_t i = 20; i < 60; i++) {
      // A new frame for each point keeps the count to that point, so the total does not add up
      // earlier points again.
      mdl_begin_frame();
      race_bank_vegetation(i, -1, 0);
      race_bank_vegetation(i, 1, 0);
      total += mdl_instance_count;
    }
    return total;
  };
  EXPECT_GT(drawn(1, 0), 100);
  EXPECT_EQ(drawn(2, 0), 0);
  // The limit lies between town rows 79 and 80: 80 already grows nothing on land that is otherwise
  // planted.
  EXPECT_EQ(drawn(1, 80), 0);
  EXPECT_GT(drawn(1, 79), 100);
}

TEST_F(RaceScenery, GullsStayOverTheCourse) {
  straight_course(80, 6.0f);
  view_at(10);
  mdl_begin_frame();
  race_soaring_birds();
  EXPECT_GT(mdl_instance_count, 0);
  view_at(78);
  mdl_begin_frame();
  race_soaring_birds();
  EXPECT_EQ(mdl_instance_count, 0);
}

TEST_F(RaceScenery, SceneMarksOnlyPlacedInstancesAndStaysInItsBudget) {
  struct Case {
    int32_t seed;
    bool drops;
  } cases[] = {{0, false}, {0x2468ACE1, true}};
  for (const Case& c : cases) {
    build(k_race_long_river, c.seed);
    ASSERT_EQ(race_drop_count != 0, c.drops);
    int32_t n = race_seg_count;
    int32_t drop = -1;
    // Starting at 20 keeps drop - 5 on the course, and stopping 80 points before the end keeps the
    // first view away from the lake.
    for (int32_t i = 20; i < n - 80 && drop < 0; i++)
      if (race_seg_flags[i] & RSF_DROP) drop = i;
    int32_t at = c.drops ? drop - 5 : 150;
    // With no drop found, at would be -1 - 5 = -6, and view_at would read before the arrays.
    ASSERT_GT(at, 0);
    view_at(at);
    mdl_begin_frame();
    race_scenery_count = -1;
    race_scene_draw(&race_view);
    EXPECT_LE(mdl_instance_count, MDL_MAX_INSTANCES);
    EXPECT_GT(mdl_instance_count, 2000);
    int32_t marked = count_if(0, [](const Instance& in) { return in.r1[3] > 5000.0f; });
    int32_t land = count_if(0, [](const Instance& in) { return in.ic[3] == 12.0f && in.ih[0] == 330.0f; });
    EXPECT_EQ(land, 1);
    if (c.drops) {
      EXPECT_GT(marked, 100) << "the fall and the land stand where they were put";
    } else {
      EXPECT_EQ(marked, 0);
    }
    EXPECT_LT(race_cache_first, mdl_instance_count);
    // Near the end the lake comes in; far from it there is none.
    auto lakes = [] { return count_if(0, [](const Instance& in) { return in.ih[0] == 150.0f && in.ic[3] == 20.0f; }); };
    EXPECT_EQ(lakes(), 0);
    view_at(n - 40);
    mdl_begin_frame();
    // The store needs no reset here: the view has moved far more than 1.5 units, so the cache
    // rebuilds by itself.
    race_scene_draw(&race_view);
    EXPECT_EQ(lakes(), 1);
    EXPECT_LE(mdl_instance_count, MDL_MAX_INSTANCES);
  }
}
