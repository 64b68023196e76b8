// Relief, platforms and ramps: the flat map, the relief's limits, the heights and the picking
// ray over relief and platforms, finding platforms and their ramps, and turning buildings into
// platforms.
#include <gtest/gtest.h>

#include <cmath>

#include "mapgen_support.h"

namespace {

void grass_map() {
  std::memset(&battle_grid, 0, sizeof battle_grid);
  std::memset(battle_grid.zone, 1, sizeof battle_grid.zone);
  std::memset(bmap_regions, 0, sizeof bmap_regions);
  bmap_elev_count = 0;
  bmap_building_count = 0;
  battle_site_kind = -1;
  game_state = PLAY;
}

// A straight-down ray at (x, z) from height 30.
float pick_down(float x, float z) { return bmap_pick_ray(vec3_make(x, 30.0f, z), vec3_make(0.0f, -1.0f, 0.0f)); }

}  // namespace

TEST(Relief, OffIsFlatAndThePickRayMeetsThePlane) {
  ASSERT_TRUE(mapgen_load_content_rules());
  for (int kind : {0, 1, 17}) {
    mapgen_setup(kind, 4242u);
    mapgen_generate();
    relief_build(4242u, 0);
    bmap_elev_count = 0;
    for (float h : bmap_corner_height) EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(bmap_relief_height(3.3f, 17.8f), 0.0f);
    EXPECT_EQ(bmap_ground_height(12.5f, 12.5f), 0.0f);
    Vec3 eye = vec3_make(4.0f, 10.0f, -3.0f), dir = vec3_make(0.3f, -2.0f, 1.1f);
    float t = bmap_pick_ray(eye, dir);
    EXPECT_FLOAT_EQ(eye.y + t * dir.y, 0.0f);
    EXPECT_FLOAT_EQ(t, 5.0f);
  }
}

TEST(Relief, NearRowsAndEverythingButOpenGrassStayFlat) {
  ASSERT_TRUE(mapgen_load_content_rules());
  grass_map();
  // A road across the map and a pond: their corners stay at 0.
  mapgen_ground_rect(0, 10, 25, 10, 2);
  for (int x = 3; x <= 6; x++) mapgen_set_water(x, 18);
  float most = 0.0f;
  for (uint32_t seed = 1; seed < 60; seed += 3) {
    relief_build(seed, 1);
    for (int r = 0; r <= 3; r++) {
      for (int c = 0; c < 27; c++) EXPECT_EQ(bmap_corner_height[r * 27 + c], 0.0f);
    }
    for (int y = 0; y < BATTLE_GRID; y++) {
      for (int x = 0; x < BATTLE_GRID; x++) {
        int z = battle_grid.zone[mapgen_cell(x, y)];
        if (z == 1 && battle_grid.object[mapgen_cell(x, y)] != 41) continue;
        for (int r = y; r <= y + 1; r++) {
          for (int c = x; c <= x + 1; c++) EXPECT_EQ(bmap_corner_height[r * 27 + c], 0.0f) << x << "," << y;
        }
      }
    }
    for (float h : bmap_corner_height) most = std::fmax(most, std::fabs(h));
  }
  EXPECT_GT(most, 1.0f);  // a plateau rises somewhere
}

TEST(Relief, HeightsFollowTheCornersAndThePickRayFindsThem) {
  ASSERT_TRUE(mapgen_load_content_rules());
  grass_map();
  relief_build(99u, 1);
  // Put known corners around cell (10, 12) to check the two triangles.
  std::memset(bmap_corner_height, 0, sizeof bmap_corner_height);
  bmap_corner_height[12 * 27 + 10] = 1.0f;  // H00
  bmap_corner_height[12 * 27 + 11] = 2.0f;  // H10
  bmap_corner_height[13 * 27 + 10] = 3.0f;  // H01
  bmap_corner_height[13 * 27 + 11] = 4.0f;  // H11
  float scale = (float)data_rules[1097] * 0.01f;
  EXPECT_FLOAT_EQ(bmap_relief_height(10.0f, 12.0f), 1.0f * scale);
  EXPECT_FLOAT_EQ(bmap_relief_height(10.999f, 12.0f), (1.0f + 0.999f) * scale);
  // Above the diagonal (fx > fz) the far corner on x is used: 0.25 (4 - 2) + 0.75 (2 - 1) + 1.
  EXPECT_NEAR(bmap_relief_height(10.75f, 12.25f), (0.5f + 0.75f + 1.0f) * scale, 1e-5f);
  EXPECT_FLOAT_EQ(bmap_cell_height(10, 12), (1.0f + 4.0f) * 0.5f);
  EXPECT_EQ(bmap_cell_height(-1, 12), 0.0f);
  game_state = FAC;
  EXPECT_EQ(bmap_cell_height(10, 12), 0.0f);
  game_state = MENU;
  EXPECT_EQ(bmap_ground_height(10.75f, 12.25f), 0.0f);
  game_state = PLAY;
  // The ray straight down stops on the ground within the bisection's reach.
  float t = pick_down(10.75f, 12.25f);
  EXPECT_NEAR(30.0f - t, bmap_terrain_height(10.75f, 12.25f), 0.001f);
  // A slanted ray meets the ground where its point is at the terrain height.
  Vec3 eye = vec3_make(2.0f, 12.0f, 2.0f), dir = vec3_make(0.6f, -0.8f, 0.7f);
  t = bmap_pick_ray(eye, dir);
  Vec3 p = vec3_add(eye, vec3_scale(dir, t));
  EXPECT_NEAR(p.y, bmap_terrain_height(p.x, p.z), 0.002f);
}

TEST(Platforms, FoundWithARampClosestToTheCentre) {
  ASSERT_TRUE(mapgen_load_content_rules());
  grass_map();
  // A 5 x 4 platform with a rim (zone 24 = wall 12 with rim) and a one-row strip that is none.
  mapgen_ground_rect(4, 6, 8, 9, 24);
  mapgen_ground_rect(15, 6, 20, 6, 22);
  bmap_find_platforms();
  ASSERT_EQ(bmap_elev_count, 1);
  const LevelRegion& r = bmap_regions[1];
  EXPECT_EQ(r.x0, 4);
  EXPECT_EQ(r.y0, 6);
  EXPECT_EQ(r.x1, 8);
  EXPECT_EQ(r.y1, 9);
  // Candidates nearest (12.5, 12.5): right side (9, 7..8) and bottom side (5..7, 10); (9, 8) has
  // 49 + 81 = 130 and (7, 10) has 121 + 25 = 146.
  EXPECT_EQ(r.ramp_x, 9);
  EXPECT_EQ(r.ramp_y, 8);
  EXPECT_EQ(r.edge_x, 8);
  EXPECT_EQ(r.edge_y, 8);
  EXPECT_EQ(r.dx, 1);
  EXPECT_EQ(r.dy, 0);
  EXPECT_EQ(r.rim, 1);
  EXPECT_EQ(r.wall_style, 12);
  EXPECT_EQ(bmap_level(6, 7), 1);
  EXPECT_EQ(bmap_level(16, 6), 0);
  EXPECT_EQ(bmap_ramp(9, 8), 1);
  // Heights: the platform, half on the ramp, a rising ramp in the scene's terms.
  float level_units = (float)data_rules[1191] / (float)data_rules[1097];
  EXPECT_FLOAT_EQ(bmap_cell_height(6, 7), level_units);
  EXPECT_FLOAT_EQ(bmap_cell_height(9, 8), level_units * 0.5f);
  float level_h = (float)data_rules[1191] * 0.01f;
  EXPECT_FLOAT_EQ(bmap_terrain_height(6.5f, 7.5f), level_h);
  EXPECT_FLOAT_EQ(bmap_terrain_height(9.0f, 8.5f), level_h);
  EXPECT_FLOAT_EQ(bmap_terrain_height(9.75f, 8.5f), level_h * 0.25f);
  EXPECT_FLOAT_EQ(bmap_terrain_height(11.5f, 8.5f), 0.0f);
  // Without relief, the picking ray follows the platform.
  EXPECT_NEAR(30.0f - pick_down(6.5f, 7.5f), level_h, 0.001f);
  EXPECT_NEAR(30.0f - pick_down(11.5f, 7.5f), 0.0f, 0.001f);
  // A ramp needs open ground one further out: with (10, 8) walled, (7, 10) below (146) beats
  // (9, 7) on the right (170).
  bmap_set_cell(10, 8, 2, 0);
  bmap_find_platforms();
  EXPECT_EQ(bmap_regions[1].ramp_x, 7);
  EXPECT_EQ(bmap_regions[1].ramp_y, 10);
  EXPECT_EQ(bmap_regions[1].dy, 1);
}

TEST(Platforms, BuildingsBecomePlatformsWithReachableRamps) {
  ASSERT_TRUE(mapgen_load_content_rules());
  data_rules[1192] = 100;  // every small building
  data_rules[1200] = 100;  // and one large one
  data_rules[1193] = 30;  // 25 cells small, 36 large
  data_rules[1199] = 80;
  int made = 0;
  for (uint32_t seed = 1; seed < 40; seed++) {
    grass_map();
    rng_state = seed;
    battle_bio = 3;
    mapgen_building(2, 4, 5, 5, 11, 5, 28);    // small
    mapgen_building(9, 4, 6, 6, 12, 5, 28);    // large (36 > 30)
    mapgen_building(17, 4, 6, 6, 13, 5, 28);   // large: only one large may become a platform
    mapgen_building(3, 14, 3, 5, 11, 5, 28);   // too narrow
    mapgen_building(4, 20, 5, 5, 11, 5, 28);   // walled in below: its ramp cannot be reached
    for (int x = 0; x < BATTLE_GRID; x++) bmap_set_cell(x, 19, 2, 0);
    mapgen_platforms();
    int large = 0;
    bmap_reach_map(mapgen_place_probe(), MAPGEN_REACH_BUDGET);
    for (int id = 1; id <= bmap_elev_count; id++) {
      const LevelRegion& r = bmap_regions[id];
      EXPECT_LT(bmap_reach_cost[mapgen_cell(r.ramp_x, r.ramp_y)], MAPGEN_REACH_BUDGET);
      EXPECT_LT(r.y0, 19);
      if ((r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > 30) large++;
      EXPECT_EQ(battle_grid.zone[mapgen_cell(r.x0, r.y0)], 2 * r.wall_style - 1 + r.rim);
    }
    EXPECT_LE(large, 1);
    // The narrow building and the walled-in one keep their walls.
    EXPECT_EQ(battle_grid.object[mapgen_cell(3, 14)], 11);
    EXPECT_EQ(battle_grid.object[mapgen_cell(4, 20)], 11);
    made += bmap_elev_count;
  }
  EXPECT_GT(made, 40);
}

TEST(Platforms, TheSiteBuildingNeverBecomesOne) {
  ASSERT_TRUE(mapgen_load_content_rules());
  data_rules[1192] = 100;
  for (uint32_t seed = 1; seed < 20; seed++) {
    grass_map();
    rng_state = seed;
    battle_site_kind = 3;
    mapgen_building(2, 4, 5, 5, 11, 5, 28);
    mapgen_building(12, 8, 5, 5, 13, 6, 28);  // the site's hall is the last building
    mapgen_platforms();
    for (int id = 1; id <= bmap_elev_count; id++) EXPECT_NE(bmap_regions[id].x0, 12);
    EXPECT_EQ(battle_grid.object[mapgen_cell(12, 8)], 13);
  }
}

TEST(Platforms, GeneratedMapsWithReliefKeepPlatformsClear) {
  ASSERT_TRUE(mapgen_load_content_rules());
  int platforms = 0, relief = 0;
  for (int kind : {1, 17}) {
    for (uint32_t n = 0; n < 40; n++) {
      mapgen_setup(kind, hash_u32(n + 31u) | 1u);
      mapgen_generate();
      relief += bmap_relief_on;
      platforms += bmap_elev_count;
      EXPECT_EQ(relief_platform_check(), 0) << mapgen_ascii();
      // Every platform is flat on top.
      for (int id = 1; id <= bmap_elev_count; id++) {
        const LevelRegion& r = bmap_regions[id];
        float top = bmap_corner_height[r.y0 * 27 + r.x0];
        for (int y = r.y0; y <= r.y1 + 1; y++) {
          for (int x = r.x0; x <= r.x1 + 1; x++) EXPECT_EQ(bmap_corner_height[y * 27 + x], top);
        }
      }
    }
  }
  EXPECT_EQ(relief, 80);
  EXPECT_GT(platforms, 0);
}
