// The WORLD scene's models and frame: instance counts and bounding boxes of every model for fixed
// cells (a slip in a size, an offset or a loop bound changes them), and the rules the frame
// follows: the rings and their budget, the fog of war, the world-map texture, the road and river
// links, the relief cut toward the airship, the rain, the hostile cell's free centre, the
// building's height and flag, the factory site's states and the own airship's pose.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "aircombat/aircombat.h"
#include "render/model_kit.h"
#include "scene/ship_model.h"
#include "scene/vegetation.h"
#include "world/scene/world_reads.h"
#include "world/scene/world_scene.h"
#include "world/server_lists.h"
#include "world_scene_emitted.h"
#include "world_scene_places.h"

namespace {

// The count and the bounding box (centre +- the rotated half extents) of what f emits.
std::string emitted(const std::function<void()>& f) { return world_scene_test_emitted(f); }

void context(uint32_t hash, float peace, int32_t hostile) {
  world_cell_draw = WorldCellDraw{hash, peace, hostile, 0, 0.0f, 0.0f, 0u, 0u};
}

int32_t count_material(int32_t m) {
  int32_t n = 0;
  for (int32_t i = 0; i < mdl_instance_count; i++) n += mdl_instances[i].ic[3] == (float)m ? 1 : 0;
  return n;
}

int32_t count_shape(float s) {
  int32_t n = 0;
  for (int32_t i = 0; i < mdl_instance_count; i++) n += mdl_instances[i].ie[1] == s ? 1 : 0;
  return n;
}

struct Case {
  const char* name;
  std::function<void()> draw;
  const char* expected;
};

void check(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; i++) {
    EXPECT_EQ(emitted(cases[i].draw), cases[i].expected) << cases[i].name;
  }
}

class WorldScene : public ::testing::Test {
 protected:
  void SetUp() override {
    world_scene_test_world();
    game_time = 10.0f;
    ship_cell_x = 3, ship_cell_y = 3;
    cam_focus_x = cam_focus_eased_x = cam_focus_z = cam_focus_eased_z = 11.0f;
    cam_update();
    context(0x9E3779B1u, 1.0f, 0);
    world_named_site_count = 0;
    world_poi_count = 0;
    world_ship_seen_reset();
  }
};

}  // namespace

// ---- the models, by Part ----------------------------------------------------------------------

TEST_F(WorldScene, RouteAndGroundPropsAsLaidOut) {
  world_cell_draw.road_mask = 0x1Bu;  // +x, -x, -y and the diagonal (1, 1)
  const Case cases[] = {
      {"bridge", [] { world_draw_route_props(0x2 | 0x8, 11.0f, 11.0f, 5u); }, "18 [10.240 0.046 10.240]..[11.849 0.130 11.849]"},
      {"major route", [] { world_draw_route_props(0x2 | 0x4, 11.0f, 11.0f, 5u); }, "12 [10.240 0.001 10.240]..[11.962 0.016 11.962]"},
      {"spring", [] { world_draw_route_props(0x1 | (2u << 9), 11.0f, 11.0f, 5u); }, "7 [10.785 0.000 10.766]..[11.215 0.040 11.234]"},
      {"plain route: painted", [] { world_draw_route_props(0x2, 11.0f, 11.0f, 5u); }, "0"},
      {"tree ring", [] { world_draw_tree_ring(11.0f, 11.0f, 0x12345678u, 7); }, "11 [10.126 -1.099 10.010]..[11.878 1.099 11.918]"},
      {"kind 0", [] { world_draw_ground_props(0, 11.0f, 11.0f, 0x12345678u); }, "3 [10.355 0.000 10.626]..[11.374 0.200 11.645]"},
      {"kind 2", [] { world_draw_ground_props(2, 11.0f, 11.0f, 0x12345678u); }, "7 [10.275 -1.548 10.461]..[11.539 1.548 11.685]"},
      {"kind 3", [] { world_draw_ground_props(3, 11.0f, 11.0f, 0x12345678u); }, "4 [10.345 0.000 10.613]..[11.387 1.410 11.655]"},
      {"kind 4", [] { world_draw_ground_props(4, 11.0f, 11.0f, 0x12345678u); }, "3 [10.275 -0.030 10.546]..[11.406 0.250 11.655]"},
      {"kind 5", [] { world_draw_ground_props(5, 11.0f, 11.0f, 0x12345678u); }, "4 [10.235 0.000 11.163]..[11.188 0.320 11.711]"},
      {"kind 6", [] { world_draw_ground_props(6, 11.0f, 11.0f, 0x12345678u); }, "6 [10.275 0.000 11.149]..[11.151 0.580 11.731]"},
      {"kind 7", [] { world_draw_ground_props(7, 11.0f, 11.0f, 0x12345678u); }, "6 [10.375 -0.060 10.651]..[11.349 1.080 11.625]"},
  };
  check(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(WorldScene, SetPiecesAndTerrainPropsAsLaidOut) {
  const Case cases[] = {
      {"railway", [] { world_draw_ground_props(8, 11.0f, 11.0f, 0xFFFFFFFFu); }, "9 [10.300 -0.001 10.710]..[11.700 0.419 11.660]"},
      {"airstrip", [] { world_draw_ground_props(9, 11.0f, 11.0f, 0x12345678u); }, "14 [10.280 -0.004 10.153]..[11.720 0.600 11.485]"},
      {"paths", [] { world_draw_ground_props(10, 11.0f, 11.0f, 0x12345678u); }, "4 [10.280 -0.198 10.280]..[11.720 0.198 11.720]"},
      {"greenhouses", [] { world_draw_ground_props(11, 11.0f, 11.0f, 0x12345678u); }, "6 [10.410 0.000 10.530]..[11.590 1.343 11.350]"},
      {"yard", [] { world_draw_ground_props(12, 11.0f, 11.0f, 0x12345678u); }, "17 [10.305 0.000 10.442]..[11.397 0.250 11.645]"},
      {"hamlet", [] { world_draw_ground_props(13, 11.0f, 11.0f, 0x12345678u); }, "13 [10.280 0.000 10.590]..[11.720 0.140 11.410]"},
      {"ruins", [] { world_draw_ground_props(14, 11.0f, 11.0f, 0x12345678u); }, "8 [10.570 0.000 10.550]..[11.480 0.945 11.460]"},
      {"pond", [] { world_draw_ground_props(16, 11.0f, 11.0f, 0x12345678u); }, "12 [10.115 -0.999 10.043]..[11.987 0.999 11.690]"},
      {"wood", [] { world_draw_ground_props(17, 11.0f, 11.0f, 0x12345678u); }, "17 [10.077 -1.099 10.048]..[12.045 1.099 11.918]"},
      {"reeds", [] { world_draw_ground_props(18, 11.0f, 11.0f, 0x12345678u); }, "21 [10.336 -0.009 10.355]..[11.604 0.284 11.565]"},
      {"terrain 3", [] { world_draw_terrain_props(3, 0, 0, 11.0f, 11.0f, 0x12345678u); }, "1 [11.120 0.000 10.975]..[11.440 0.030 11.025]"},
      {"terrain 4", [] { world_draw_terrain_props(4, 0, 0, 11.0f, 11.0f, 0x12345678u); }, "4 [10.252 -0.454 10.325]..[11.775 0.588 11.711]"},
      {"terrain 6", [] { world_draw_terrain_props(6, 0, 0, 11.0f, 11.0f, 0x00000100u); }, "3 [10.159 -0.870 11.279]..[11.655 0.870 11.781]"},
      {"terrain 11", [] { world_draw_terrain_props(11, 0, 0, 11.0f, 11.0f, 0x12345678u); }, "5 [10.365 0.000 10.535]..[11.635 0.060 11.465]"},
      {"terrain 12", [] { world_draw_terrain_props(12, 0, 0, 11.0f, 11.0f, 0x12345678u); }, "2 [10.276 -0.110 10.400]..[11.658 0.110 11.200]"},
      {"terrain 13", [] { world_draw_terrain_props(13, 0, 0, 11.0f, 11.0f, 0x12345678u); }, "2 [10.295 -1.083 10.490]..[11.710 1.083 11.010]"},
      {"terrain 20", [] { world_draw_terrain_props(20, 0, 0, 11.0f, 11.0f, 0x12345678u); }, "4 [10.380 -0.040 10.380]..[11.300 0.080 11.620]"},
      {"terrain 7: nothing", [] { world_draw_terrain_props(7, 0, 0, 11.0f, 11.0f, 0x12345678u); }, "0"},
  };
  check(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(WorldScene, SitesBuildingsAndPickupsAsLaidOut) {
  const Case cases[] = {
      {"enemy site", [] { world_draw_enemy_site(11.0f, 11.0f); }, "10 [10.520 0.000 10.600]..[11.480 1.170 11.480]"},
      {"region site", [] { world_draw_region_site(11.0f, 11.0f); }, "16 [8.738 -0.014 8.738]..[13.262 3.100 13.262]"},
      {"block site, unheld", [] { world_draw_block_site(48, 96, 11.0f, 11.0f); }, "16 [10.367 -0.022 10.374]..[11.654 0.640 11.620]"},
      {"building 0", [] { world_draw_building(0, 11.0f, 11.0f, 0, 0); }, "9 [10.550 -0.016 10.690]..[11.760 1.502 11.515]"},
      {"building 1", [] { world_draw_building(1, 11.0f, 11.0f, 0, 0); }, "9 [10.570 0.000 10.570]..[11.760 1.485 11.515]"},
      {"building 2", [] { world_draw_building(2, 11.0f, 11.0f, 0, 0); }, "19 [10.510 0.000 10.610]..[11.760 1.485 11.515]"},
      {"building 3", [] { world_draw_building(3, 11.0f, 11.0f, 0, 0); }, "9 [10.770 -0.028 10.770]..[11.760 2.294 11.515]"},
      {"building 4", [] { world_draw_building(4, 11.0f, 11.0f, 0, 0); }, "10 [10.750 -0.182 10.620]..[11.760 1.485 11.515]"},
      {"building 5", [] { world_draw_building(5, 11.0f, 11.0f, 0, 0); }, "6 [10.620 0.000 10.660]..[11.760 3.300 11.515]"},
      {"building 6", [] { world_draw_building(6, 11.0f, 11.0f, 0, 0); }, "8 [10.550 0.000 10.670]..[11.760 1.485 11.515]"},
      {"building 7", [] { world_draw_building(7, 11.0f, 11.0f, 0, 0); }, "14 [10.590 0.000 10.510]..[11.760 1.485 11.515]"},
      {"building 9 as 5", [] { world_draw_building(9, 11.0f, 11.0f, 0, 0); }, "6 [10.620 0.000 10.660]..[11.760 3.300 11.515]"},
      {"supply 2", [] { world_draw_supply(11.0f, 11.0f, 2); }, "7 [11.178 0.020 11.128]..[11.522 0.850 11.272]"},
      {"fuel cache", [] { world_draw_fuel_cache(11.0f, 11.0f); }, "5 [10.670 0.020 11.165]..[11.050 0.880 11.355]"},
      {"point cache", [] { world_draw_point_cache(11.0f, 11.0f); }, "5 [10.890 0.000 10.730]..[11.360 0.700 11.030]"},
      {"find", [] { world_draw_find(11.0f, 11.0f); }, "6 [10.970 0.010 10.560]..[11.430 1.250 10.950]"},
  };
  check(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(WorldScene, HeldOutpostGrowsWithItsHeadquarters) {
  uint8_t* r = world_named_sites[0];
  std::memset(r, 0, WORLD_NAMED_SITE_BYTES);
  r[0] = 48, r[4] = 96;  // cell (48, 96)
  r[50] = 3, r[51] = 12;  // colour 12 is taken as 4
  world_named_site_count = 1;
  struct Step {
    int32_t l0, l1, building, flags;
    const char* expected;
  } steps[] = {
      {2, 4, 0, 0, "14 [10.010 -0.012 9.930]..[11.550 2.900 11.470]"},  // below level 3: the headquarters and a one-cell square, no modules
      {3, 4, 0, 0, "17 [8.510 -0.012 8.430]..[13.050 2.900 12.970]"},  // the 3 x 3 square and module 1
      {6, 4, 0, 7, "22 [6.550 -0.012 6.470]..[15.010 3.422 14.930]"},  // the 5 x 5 square, contested and shielded
      {3, 0, 1, 0, "20 [8.510 -0.012 8.430]..[13.050 2.900 12.970]"},  // module 1 under construction at level 0: scaffold and light only
  };
  for (const Step& s : steps) {
    r[40] = (uint8_t)s.l0, r[41] = (uint8_t)s.l1, r[49] = (uint8_t)s.building, r[10] = (uint8_t)s.flags;
    EXPECT_EQ(emitted([] { world_draw_block_site(48, 96, 11.0f, 11.0f); }), s.expected) << s.l0 << " " << s.building;
  }
}

// ---- the rules the models follow ------------------------------------------------------------------

TEST_F(WorldScene, HostileGroundKeepsItsCentreFree) {
  // Slot j sits at ((b & 7) - 3.5, ((b >> 3) & 7) - 3.5) x 0.15 with b = h >> 5j: 3 and 4 are
  // the centre's columns, and this hash puts all four slots in the middle.
  const uint32_t h = 0xD8C63u;
  for (int32_t kind : {0, 3, 4, 7}) {
    context(h, 1.0f, 0);
    EXPECT_GT(emitted([&] { world_draw_ground_props(kind, 11.0f, 11.0f, h); }), "1") << kind;
    context(h, 0.0f, 1);
    EXPECT_EQ(emitted([&] { world_draw_ground_props(kind, 11.0f, 11.0f, h); }), "0") << kind;
  }
  // Uncleared site ground shows no set piece but the paths.
  for (int32_t kind : {8, 9, 11, 12, 13, 14}) EXPECT_EQ(emitted([&] { world_draw_ground_props(kind, 11.0f, 11.0f, h); }), "0");
  EXPECT_NE(emitted([&] { world_draw_ground_props(10, 11.0f, 11.0f, h); }), "0");
  // A site cell plants no trees.
  world_cell_draw.site_cell = 1;
  EXPECT_EQ(emitted([&] { world_draw_tree_ring(11.0f, 11.0f, h, 7); }), "0");
}

TEST_F(WorldScene, BuildingHeightAndFlagFollowPeaceAndOwner) {
  const uint32_t h = 3u << 7;  // the tallest of the four heights
  struct Case {
    float peace;
    uint32_t owner;
    int32_t own;
    float pole, r;  // the flag pole's half height, the flag's red
  } cases[] = {{1.0f, 0, 0, 0.45f * 1.65f, 0.6f}, {0.0f, 5, 1, 0.45f, 0.1f}, {0.0f, 9, 0, 0.45f, 0.7f}};
  for (const Case& c : cases) {
    context(h, c.peace, 0);
    emitted([&] { world_draw_building(0, 11.0f, 11.0f, c.owner, c.own); });
    const Instance& flag = mdl_instances[mdl_instance_count - 1];
    const Instance& pole = mdl_instances[mdl_instance_count - 2];
    EXPECT_NEAR(pole.ih[1], c.pole, 1e-5f);
    EXPECT_FLOAT_EQ(flag.ic[0], c.r);
    EXPECT_EQ(flag.ic[3], 5.0f);
  }
}

TEST_F(WorldScene, FactorySiteShowsItsState) {
  uint8_t* r = world_pois[0];
  std::memset(r, 0, WORLD_POI_BYTES);
  world_poi_count = 1;
  struct Case {
    uint8_t open, flags;
    float rgb[3];
    int32_t smoke;
  } cases[] = {{0, 0, {0.2f, 0.8f, 1.0f}, 0}, {1, 2, {0.35f, 0.35f, 0.35f}, 0}, {1, 1, {0.3f, 1.0f, 0.45f}, 0},
               {1, 0, {1.0f, 0.22f, 0.08f}, 6}};
  std::string closed = "";
  for (const Case& c : cases) {
    r[8] = c.open, r[11] = c.flags;
    float rgb[3];
    world_poi_colour(0, rgb);
    for (int32_t k = 0; k < 3; k++) EXPECT_FLOAT_EQ(rgb[k], c.rgb[k]);
    emitted([] { world_draw_poi(0, 11.0f, 11.0f, 0); });
    int32_t n = mdl_instance_count;
    emitted([] { world_draw_poi(0, 11.0f, 11.0f, 1); });
    EXPECT_EQ(mdl_instance_count, n + 4) << "the target square";
    EXPECT_EQ(n, 34 + c.smoke);
  }
}

TEST_F(WorldScene, LumpsNeverHideTheAirship) {
  // Components of a 3 x 3 mask: two groups that touch only diagonally stay apart, rows do not
  // wrap, an empty seed finds nothing.
  const uint32_t mask = 1u | 2u | 8u | 32u | 128u | 256u;
  EXPECT_EQ(world_mask_component(mask, 2u), 11u);
  EXPECT_EQ(world_mask_component(mask, 32u), 416u);
  EXPECT_EQ(world_mask_component(4u | 8u, 4u), 4u);
  EXPECT_EQ(world_mask_component(mask, 0u), 0u);
  // A lump on the line from the camera to the airship is cut 0.45 below it; one far aside keeps
  // its full height.
  Vec3 mid = vec3_add(vec3_make(11.0f, 2.5f, 11.0f), vec3_scale(vec3_sub(cam_eye, vec3_make(11.0f, 2.5f, 11.0f)), 0.1f));
  EXPECT_NEAR(world_lump_clip_height(mid.x, mid.z, 0.5f), mid.y - 0.45f, 1e-3f);
  EXPECT_EQ(world_lump_clip_height(mid.x + 30.0f, mid.z - 30.0f, 0.5f), 4.0f);
  // Hill cells carry 3 to 5 lumps, the first in the middle.
  for (uint32_t h : {3u, 4u, 5u, 12u}) {
    emitted([&] { world_draw_hill_cell(11.0f, 11.0f, h, -1, 0); });
    EXPECT_EQ(count_shape(92.0f), (int32_t)(h % 3u) + 3) << h;
    EXPECT_FLOAT_EQ(mdl_instances[0].r0[3], 11.0f);
    EXPECT_FLOAT_EQ(mdl_instances[0].r2[3], 11.0f);
  }
}

TEST_F(WorldScene, RainFallsAndSplashes) {
  EXPECT_EQ(emitted([] { world_draw_rain(0.05f); }), "0");
  emitted([] { world_draw_rain(1.0f); });
  EXPECT_EQ(mdl_instance_count, 700);
  int32_t splashes = 0;
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    if (mdl_instances[i].ie[0] == 1.2f) {
      splashes++;
      EXPECT_FLOAT_EQ(mdl_instances[i].r1[3], 0.03f);
    }
  }
  // 0.18 of each 4.3 cycle is a splash: about 29 of 700.
  EXPECT_GT(splashes, 12);
  EXPECT_LT(splashes, 50);
}

TEST_F(WorldScene, OwnAirshipHoversSettlesAndRests) {
  game_time = 10.5f;
  struct Case {
    float start, end;
    int32_t flag;
    float y;
  } cases[] = {{9.0f, 11.5f, 0, 2.5f - 2.35f * 0.5f}, {0.0f, 0.0f, 1, 0.32f},
               {0.0f, 0.0f, 0, 2.5f + 0.04f * math_sin(21.0f)}};
  for (const Case& c : cases) {
    world_popup_cooldown_start = c.start, world_popup_cooldown_end = c.end;
    world_flag = c.flag;
    mdl_begin_frame();
    world_draw_beacons_and_ship();
    EXPECT_NEAR(cam_craft_pose[SHIP_POSE_Y], c.y, 1e-4f);
    EXPECT_EQ(world_overlay_mark, mdl_instance_count);
    EXPECT_EQ(ship_draw_scale, 1.0f);
    EXPECT_EQ(cam_craft_pose[SHIP_POSE_ROLL], 0.0f);
    EXPECT_EQ(cam_craft_pose[SHIP_POSE_RAMP], 0.0f);
  }
  world_flag = 0;
  world_popup_cooldown_start = world_popup_cooldown_end = 0.0f;
}

TEST_F(WorldScene, OtherAirshipsAreTimedFromFirstSight) {
  game_time = 10.0f;
  EXPECT_EQ(world_ship_seen_seconds(7), 0.0f);
  game_time = 20.0f;
  EXPECT_EQ(world_ship_seen_seconds(7), 10.0f);
  game_time = 26.0f;
  EXPECT_EQ(world_ship_seen_seconds(7), 0.0f) << "more than 15 s: counts again";
  for (uint32_t id = 100; id < 115; id++) world_ship_seen_seconds(id);  // fills the other 15 slots
  game_time = 27.0f;
  world_ship_seen_seconds(200);  // replaces the oldest: 7
  game_time = 28.0f;
  EXPECT_EQ(world_ship_seen_seconds(7), 0.0f);
}

// ---- the frame ----------------------------------------------------------------------------------------

namespace {

int32_t ring0_cells() {
  int32_t n = 0;
  for (int32_t dy = -8; dy <= 8; dy++)
    for (int32_t dx = -8; dx <= 8; dx++) n += dx * dx + dy * dy <= 70 ? 1 : 0;
  return n;
}

}  // namespace

TEST_F(WorldScene, HomeFrameAsLaidOut) {
  world_scene_test_explore(3, 3, 50);
  EXPECT_EQ(emitted([] { world_draw_scene(); }), "4947 [-2.883 -2.764 -2.884]..[24.843 3.449 25.399]");
  EXPECT_EQ(count_material(30), 161);
}

TEST_F(WorldScene, UnrevealedCellsAreFogAndOnlyRingZeroShowsIt) {
  emitted([] { world_draw_scene(); });
  EXPECT_EQ(count_material(30), 0) << "no tile without a revealed cell";
  // One fog tile per ring-0 cell and five slow puffs over it from the fog pass.
  EXPECT_EQ(count_shape(94.0f), 6 * ring0_cells());
  // Revealed cells get their tile, and the edge toward fog its boundary puffs on the revealed side.
  world_explore_mark(3, 3);
  emitted([] { world_draw_scene(); });
  EXPECT_EQ(count_material(30), 1);
  int32_t edge = 0;
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    const Instance& in = mdl_instances[i];
    if (in.ie[1] == 94.0f && in.ie[2] == 0.65f) {
      edge++;
      EXPECT_LT(math_fabs(in.r0[3] - 11.0f), 0.76f);
      EXPECT_LT(math_fabs(in.r2[3] - 11.0f), 0.76f);
    }
  }
  EXPECT_EQ(edge, 4 * 3) << "three puffs on each of the four sides, no diagonal";
  // While a film runs, cells within squared distance 22 of its focus count as revealed.
  film_running = 1;
  film_focus_cell_x = 3, film_focus_cell_y = 3;
  EXPECT_TRUE(world_cell_shown(3 + 4, 3 + 2));
  EXPECT_FALSE(world_cell_shown(3 + 5, 3));
  film_running = 0;
}

TEST_F(WorldScene, OuterRingsStopAtTheBudgetAndTheMapRepeatsItsEdge) {
  world_scene_test_explore(3, 3, 576);
  mdl_begin_frame();
  const float grey[3] = {0.5f, 0.5f, 0.5f};
  for (int32_t i = 0; i < WORLD_RING_BUDGET + 1; i++) mdl_box_at(0.0f, -5.0f, 0.0f, 0.1f, 0.1f, 0.1f, 0.0f, grey, 2);
  world_draw_scene();
  // Ring 0 is drawn from the middle out until the stream is full; nothing beyond it starts.
  int32_t tiles = 0;
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    const Instance& in = mdl_instances[i];
    if (in.ic[3] != 30.0f) continue;
    tiles++;
    float dx = (in.r0[3] - 11.0f) / 1.5f, dz = (in.r2[3] - 11.0f) / 1.5f;
    EXPECT_LE(dx * dx + dz * dz, 70.01f);
  }
  EXPECT_GT(tiles, ring0_cells() / 2);
  // Texels outside the circle repeat the texel on the circle in the same direction.
  auto texel = [](int32_t col, int32_t row) { return &world_map_texels[(row * 34 + col) * 4]; };
  for (int32_t row = 0; row < 17; row++) {
    for (int32_t col = 0; col < 17; col++) {
      int32_t a = col - 8, b = row - 8;
      if (a * a + b * b <= 70) continue;
      float r = math_sqrt((float)(a * a + b * b));
      int32_t sc = (int32_t)((float)a * 7.5f / r + 8.5f), sr = (int32_t)((float)b * 7.5f / r + 8.5f);
      for (int32_t k = 0; k < 4; k++) {
        EXPECT_EQ(texel(col, row)[k], texel(sc, sr)[k]);
        EXPECT_EQ(texel(17 + col, row)[k], texel(17 + sc, sr)[k]);
      }
    }
  }
  EXPECT_GT(texel(8, 8)[0] + texel(8, 8)[1], 0.0f) << "the centre texel holds the land colour";
}

TEST_F(WorldScene, RiversLinkToTheCellsTheyFlowInto) {
  // Around the lake of seed 1: every river cell flowing into a river neighbour finds its bit in
  // that neighbour's inflow mask, and its own outflow bit in its own.
  WorldPlace lake = world_scene_test_find(-200, -200, 400, [](int32_t x, int32_t y) {
    return (wgen_cell_flags(x, y) & WGEN_FLAG_RIVER) && wgen_cell_terrain(x, y) != 2;
  });
  ASSERT_TRUE(lake.found);
  int32_t links = 0;
  for (int32_t y = lake.y - 10; y <= lake.y + 10; y++) {
    for (int32_t x = lake.x - 10; x <= lake.x + 10; x++) {
      uint32_t f = world_cell_flags_roads(x, y);
      if (!(f & WGEN_FLAG_RIVER)) continue;
      static const int32_t k_dir[4] = {0, 2, 1, 3};
      int32_t o = k_dir[(f >> 4) & 3];
      world_cell_links(x, y);
      EXPECT_TRUE(world_cell_draw.river_mask & (1u << o));
      int32_t nx = x + WORLD_DIRS[o][0], ny = y + WORLD_DIRS[o][1];
      if (!(world_cell_flags_roads(nx, ny) & WGEN_FLAG_RIVER)) continue;
      world_cell_links(nx, ny);
      EXPECT_TRUE(world_cell_draw.river_mask & (1u << (o ^ 1))) << x << "," << y;
      links++;
    }
  }
  EXPECT_GT(links, 3);
}
