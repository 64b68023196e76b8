// The map generator over every map kind and many generator states: reachability, the
// deployment cells, whole objects, lamps and repeatability; the crater field for unknown
// kinds; the forest road; wall heights; and an ASCII drawing of every kind in the build folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <vector>

#include "mapgen_support.h"

namespace {

// Everything the generator writes, to compare two runs byte for byte.
struct MapSnapshot {
  std::vector<uint8_t> bytes;
  void take() {
    bytes.clear();
    auto add = [this](const void* p, size_t n) {
      const uint8_t* b = static_cast<const uint8_t*>(p);
      bytes.insert(bytes.end(), b, b + n);
    };
    add(&battle_grid, sizeof battle_grid);
    add(bmap_wall_height, sizeof bmap_wall_height);
    add(bmap_corner_height, sizeof bmap_corner_height);
    add(&bmap_relief_on, sizeof bmap_relief_on);
    add(bmap_regions, sizeof bmap_regions);
    add(&bmap_elev_count, sizeof bmap_elev_count);
    add(bmap_lights, sizeof(MapLight) * (size_t)bmap_light_count);
    add(&bmap_light_count, sizeof bmap_light_count);
    add(bmap_buildings, sizeof(MapBuilding) * (size_t)bmap_building_count);
    add(&rng_state, sizeof rng_state);
  }
};

const int kSeeds = 50;

uint32_t seed_of(int kind, int n) { return hash_u32((uint32_t)(kind * 1000 + n) + 77u) | 1u; }

}  // namespace

TEST(MapGenerator, EveryKindReachableDeployableWholeAndRepeatable) {
  ASSERT_TRUE(mapgen_load_content_rules());
  for (int kind = 0; kind < MAPGEN_KIND_COUNT; kind++) {
    uint32_t filler = mapgen_kind_table[kind].filler;
    for (int n = 0; n < kSeeds; n++) {
      uint32_t seed = seed_of(kind, n);
      SCOPED_TRACE("kind " + std::to_string(kind) + " seed " + std::to_string(seed));
      mapgen_setup(kind, seed);
      mapgen_generate();
      MapSnapshot first;
      first.take();

      EXPECT_EQ(mapgen_unreached_cell(), "") << mapgen_ascii();
      EXPECT_EQ(mapgen_broken_object(), "") << mapgen_ascii();
      for (int y = 0; y <= 2; y++) {
        for (int x = 9; x <= 16; x++) {
          bool filler_cell = y == 2 && (x == 10 || x == 13 || x == 15);
          int i = mapgen_cell(x, y);
          if (filler_cell) {
            EXPECT_EQ(battle_grid.kind[i], 1);
            EXPECT_EQ(battle_grid.object[i], filler);
          } else {
            EXPECT_EQ(battle_grid.kind[i], 0) << "deployment cell (" << x << ", " << y << ")\n" << mapgen_ascii();
          }
        }
      }
      // Lamps: at most eight, each new wall lamp six away (centre to centre) from the lamps
      // before it.
      EXPECT_LE(bmap_light_count, BMAP_LIGHTS_MAX);
      for (int a = 0; a < bmap_light_count; a++) {
        for (int b = 0; b < a; b++) {
          float d = std::fabs(bmap_lights[b].x - bmap_lights[a].x) + std::fabs(bmap_lights[b].z - bmap_lights[a].z);
          bool wall_lamp = bmap_lights[a].height == 2.35f && battle_grid.kind[mapgen_cell((int)bmap_lights[a].x,
                                                                                          (int)bmap_lights[a].z)] == 2;
          if (wall_lamp) {
            EXPECT_GE(d, 6.0f) << "lamp " << a << " near lamp " << b;
          }
        }
      }
      // Platforms: ramps reachable, at most one large one.
      bmap_reach_map(mapgen_place_probe(), MAPGEN_REACH_BUDGET);
      int large = 0;
      for (int id = 1; id <= bmap_elev_count; id++) {
        const LevelRegion& r = bmap_regions[id];
        EXPECT_LT(bmap_reach_cost[mapgen_cell(r.ramp_x, r.ramp_y)], MAPGEN_REACH_BUDGET);
        EXPECT_GE(r.x1 - r.x0, 1);
        EXPECT_GE(r.y1 - r.y0, 1);
        if ((r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > data_rules[1193]) large++;
      }
      EXPECT_LE(large, 1);

      // The same generator state gives the same map.
      mapgen_setup(kind, seed);
      mapgen_generate();
      MapSnapshot second;
      second.take();
      EXPECT_TRUE(first.bytes == second.bytes);
      if (HasFailure()) return;
    }
  }
}

TEST(MapGenerator, SiteBattlesReachableWholeAndWithoutRelief) {
  ASSERT_TRUE(mapgen_load_content_rules());
  for (int site = 0; site <= 7; site++) {
    for (int n = 0; n < 12; n++) {
      int kind = (site * 7 + n * 5) % MAPGEN_KIND_COUNT;
      uint32_t seed = seed_of(200 + site, n);
      SCOPED_TRACE("site " + std::to_string(site) + " kind " + std::to_string(kind) + " seed " + std::to_string(seed));
      mapgen_setup(kind, seed, site);
      mapgen_generate();
      EXPECT_EQ(mapgen_unreached_cell(), "") << mapgen_ascii();
      EXPECT_EQ(mapgen_broken_object(), "") << mapgen_ascii();
      EXPECT_EQ(bmap_relief_on, 0);
      ASSERT_GE(bmap_building_count, 1);
      // The site's own hall (the last building) stands as a building, never as a platform.
      const MapBuilding& hall = bmap_buildings[bmap_building_count - 1];
      EXPECT_EQ(battle_grid.level[mapgen_cell(hall.x, hall.y)], 0);
      if (HasFailure()) return;
    }
  }
}

// The forest, relief and platform numbers come from the server: extreme values must neither
// hang the generator nor break its guarantees.
TEST(MapGenerator, ExtremeServerNumbersStayBounded) {
  const int extremes[][2] = {{1130, 2147483647}, {1201, 2147483647}, {1116, 2147483647}, {1112, 2147483647},
                             {1113, 2147483647}, {1114, 2147483647}, {1115, 2147483647}, {1111, -5},
                             {1106, 0},          {1104, 2147483647}, {1105, -3},         {1107, -1000}};
  for (const auto& e : extremes) {
    ASSERT_TRUE(mapgen_load_content_rules());
    data_rules[e[0]] = e[1];
    for (int kind : {1, 17}) {
      mapgen_setup(kind, seed_of(300 + kind, e[0]));
      mapgen_generate();
      EXPECT_EQ(mapgen_unreached_cell(), "") << "rule " << e[0];
      for (float h : bmap_corner_height) EXPECT_TRUE(h == h && h > -1e6f && h < 1e6f) << "rule " << e[0];
    }
  }
}

TEST(MapGenerator, UnknownKindsGiveTheCraterField) {
  ASSERT_TRUE(mapgen_load_content_rules());
  for (int bio : {-1, 21, 99, 1 << 20}) {
    for (int n = 0; n < 5; n++) {
      uint32_t seed = seed_of(100, n);
      mapgen_setup(MAPGEN_CRATER_KIND, seed);
      mapgen_generate();
      MapSnapshot crater;
      crater.take();
      mapgen_setup(bio, seed);
      mapgen_generate();
      MapSnapshot other;
      other.take();
      EXPECT_TRUE(crater.bytes == other.bytes) << "kind " << bio;
      EXPECT_EQ(mapgen_kind_index(bio), MAPGEN_CRATER_KIND);
    }
  }
  // The crater field lies on its glowing ground.
  EXPECT_EQ(battle_grid.zone[mapgen_cell(12, 14)], 9);
}

TEST(MapGenerator, WaterKindsKeepTheirCrossings) {
  ASSERT_TRUE(mapgen_load_content_rules());
  for (int kind : {15, 16, 20}) {
    for (int n = 0; n < 20; n++) {
      mapgen_setup(kind, seed_of(kind, 500 + n));
      mapgen_generate();
      // A free cell beyond the water (rows 20..25) is reached from the deployment row.
      bmap_reach_map(mapgen_place_probe(), MAPGEN_REACH_BUDGET);
      bool far_bank = false;
      for (int i = 20 * BATTLE_GRID; i < BATTLE_CELLS; i++) far_bank |= bmap_reach_cost[i] < MAPGEN_REACH_BUDGET;
      EXPECT_TRUE(far_bank) << "kind " << kind << "\n" << mapgen_ascii();
      if (kind == 16) {
        int planks = 0;
        for (int x = 0; x < BATTLE_GRID; x++) planks += battle_grid.zone[mapgen_cell(x, 16)] == 5;
        EXPECT_GE(planks, 4) << mapgen_ascii();
      }
    }
  }
}

TEST(MapGenerator, ForestRoadHasThreeLampsAndItsObstacles) {
  ASSERT_TRUE(mapgen_load_content_rules());
  mapgen_setup(19, 0x1234567u);
  mapgen_generate();
  uint32_t s = rng_state;
  mapgen_road_layout(s);
  ASSERT_EQ(bmap_light_count, 3);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(bmap_lights[k].range, 8.0f);
    EXPECT_EQ(bmap_lights[k].x, 10.5f);
    EXPECT_EQ(bmap_lights[k].z, 5.5f + 6.0f * (float)k);
  }
  EXPECT_EQ(bmap_relief_on, 1);
  EXPECT_EQ(bmap_relief_seed, s);
  EXPECT_EQ(mapgen_code_at(11, 2), 21);
  EXPECT_EQ(mapgen_code_at(15, 2), 21);
  EXPECT_EQ(mapgen_code_at(17, 11), 21);
  EXPECT_EQ(battle_grid.zone[mapgen_cell(13, 20)], 2);
  EXPECT_EQ(battle_grid.zone[mapgen_cell(3, 20)], 1);
  EXPECT_EQ(mapgen_broken_object(), "");
  // Offline, or without a road cell, kind 19 keeps its rail yard.
  EXPECT_EQ(mapgen_road_wanted(), 0);
  // With the map gone its lamps are gone too.
  bmap_reset();
  EXPECT_EQ(bmap_light_count, 0);
  EXPECT_EQ(bmap_relief_on, 0);
}

TEST(MapGenerator, WallHeightsByGroup) {
  ASSERT_TRUE(mapgen_load_content_rules());
  std::memset(&battle_grid, 0, sizeof battle_grid);
  std::memset(bmap_wall_height, 0, sizeof bmap_wall_height);
  battle_bio = 3;  // heights 9, 18, 27
  // A large building ring 3..12 x 5..12: max(h, 16).
  for (int x = 3; x <= 12; x++) {
    bmap_set_cell(x, 5, 2, 11);
    bmap_set_cell(x, 12, 2, 11);
  }
  for (int y = 6; y <= 11; y++) {
    bmap_set_cell(3, y, 1, 35);  // low parts belong to the group
    bmap_set_cell(12, y, 2, 11);
  }
  // A small wall at (20, 3): index (33 + 140) mod 3 = 2 -> 27.
  bmap_set_cell(20, 3, 2, 0);
  bmap_set_cell(21, 3, 2, 0);
  // A wall on the edge column and a tree (no structure).
  bmap_set_cell(0, 20, 2, 13);
  bmap_set_cell(5, 20, 2, 10);
  mapgen_wall_heights();
  // Large: h = table[(55 + 21) mod 3 = 1] = 18 >= 16.
  EXPECT_EQ(bmap_wall_height[mapgen_cell(3, 5)], 18);
  EXPECT_EQ(bmap_wall_height[mapgen_cell(3, 8)], 18);
  EXPECT_EQ(bmap_wall_height[mapgen_cell(12, 12)], 18);
  EXPECT_EQ(bmap_wall_height[mapgen_cell(20, 3)], 27);
  EXPECT_EQ(bmap_wall_height[mapgen_cell(21, 3)], 27);
  EXPECT_EQ(bmap_wall_height[mapgen_cell(0, 20)], 10);
  EXPECT_EQ(bmap_wall_height[mapgen_cell(5, 20)], 0);
  EXPECT_EQ(bmap_wall_height[mapgen_cell(7, 8)], 0);
}

// Writes every map kind (and the three site interiors) as ASCII into the build folder.
TEST(MapGenerator, WritesEveryKindAsAscii) {
  ASSERT_TRUE(mapgen_load_content_rules());
  std::string dir = std::string(DV_TEST_BUILD_DIR) + "/mapgen";
  mkdir(dir.c_str(), 0755);
  for (int kind = 0; kind < MAPGEN_KIND_COUNT + 3; kind++) {
    int bio = kind < MAPGEN_KIND_COUNT ? kind : 1;
    int site = kind < MAPGEN_KIND_COUNT ? -1 : (kind == MAPGEN_KIND_COUNT ? 1 : (kind == MAPGEN_KIND_COUNT + 1 ? 6 : 7));
    std::string text;
    for (int n = 0; n < 3; n++) {
      mapgen_setup(bio, seed_of(kind, 900 + n), site);
      mapgen_generate();
      text += mapgen_ascii() + "\n";
    }
    char name[64];
    if (site < 0) std::snprintf(name, sizeof name, "/kind_%02d.txt", kind);
    else std::snprintf(name, sizeof name, "/site_%d.txt", site);
    FILE* f = std::fopen((dir + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
}
