// The factory level as a pure function of its seed: the same tables after other draws of the
// program, hashes pinned for a few seeds, the plan's shape over many seeds, the weapon bag, the
// box height rule of fac_is_free, the key count for any server value, and the kept level a
// start puts back instead of building it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/rng.h"
#include "data/rules.h"
#include "factory/level.h"

namespace {

uint32_t fnv(uint32_t h, const void* p, size_t n) {
  const uint8_t* b = (const uint8_t*)p;
  for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 16777619u;
  return h;
}

// Every table of the level, with its count.
uint32_t level_hash() {
  uint32_t h = 2166136261u;
  h = fnv(h, fac_walk_grid, sizeof fac_walk_grid);
  h = fnv(h, fac_room_grid, sizeof fac_room_grid);
  h = fnv(h, fac_obstacle_grid, sizeof fac_obstacle_grid);
  h = fnv(h, fac_exit_dist, sizeof fac_exit_dist);
  h = fnv(h, fac_start_dist, sizeof fac_start_dist);
  h = fnv(h, fac_wall_image, sizeof fac_wall_image);
  h = fnv(h, fac_rooms, sizeof fac_rooms);
  h = fnv(h, fac_boxes, sizeof(FacBox) * (size_t)fac_box_count);
  h = fnv(h, fac_props, sizeof(FacProp) * (size_t)fac_prop_count);
  h = fnv(h, fac_level_lights, sizeof(FacLevelLight) * (size_t)fac_level_light_count);
  h = fnv(h, fac_pickups, sizeof(FacPickup) * (size_t)fac_pickup_count);
  h = fnv(h, fac_traps, sizeof(FacTrap) * (size_t)fac_trap_count);
  h = fnv(h, fac_links, sizeof(FacLink) * (size_t)fac_link_count);
  h = fnv(h, fac_dormant, sizeof(Unit) * (size_t)fac_dormant_count);
  const int32_t counts[] = {fac_start_room, fac_exit_room, fac_key_count, fac_room_count};
  return fnv(h, counts, sizeof counts);
}

struct FacLevel : ::testing::Test {
  void SetUp() override { data_rules[266] = 4; }
  void TearDown() override { data_rules[266] = 0; }
};

TEST_F(FacLevel, SameSeedSameTablesAfterOtherDraws) {
  fac_generate_level(1234u);
  uint32_t first = level_hash();
  std::vector<uint8_t> walk(fac_walk_grid, fac_walk_grid + FAC_GRID_CELLS);
  int32_t boxes = fac_box_count, props = fac_prop_count, lights = fac_level_light_count;
  // Other generators of the program move on, and another level is made in between.
  for (int32_t i = 0; i < 17; i++) rng_next();
  for (int32_t i = 0; i < 5; i++) fac_rand01();
  fac_next_bag_item();
  fac_generate_level(98765u);
  EXPECT_NE(level_hash(), first);
  fac_generate_level(1234u);
  EXPECT_EQ(level_hash(), first);
  EXPECT_EQ(std::vector<uint8_t>(fac_walk_grid, fac_walk_grid + FAC_GRID_CELLS), walk);
  EXPECT_EQ(fac_box_count, boxes);
  EXPECT_EQ(fac_prop_count, props);
  EXPECT_EQ(fac_level_light_count, lights);
}

// Pinned so that a change of any draw, float expression or order shows, in every compiler and
// optimisation level the build is made with.
TEST_F(FacLevel, HashesAsRecorded) {
  struct Case {
    uint32_t seed, hash;
  };
  const Case cases[] = {{1u, 2179507299u}, {2u, 3655149112u}, {0xDEADBEEFu, 3720257984u}, {0u, 1936988681u}};
  for (const Case& c : cases) {
    fac_generate_level(c.seed);
    EXPECT_EQ(level_hash(), c.hash) << "seed " << c.seed;
  }
}

TEST_F(FacLevel, PlanShapeOverManySeeds) {
  for (uint32_t seed = 0; seed < 300; seed++) {
    SCOPED_TRACE(seed);
    fac_generate_level(seed * 2654435761u + 7u);
    ASSERT_EQ(fac_room_count, FAC_ROOMS);
    EXPECT_EQ(fac_start_room % FAC_PLAN, 0);  // the start is in column 0
    EXPECT_NE(fac_exit_room, fac_start_room);
    const FacRoom& ex = fac_rooms[fac_exit_room];
    EXPECT_EQ(ex.style, FAC_STYLE_EXIT);
    int32_t col = fac_exit_room % FAC_PLAN, row = fac_exit_room / FAC_PLAN;
    EXPECT_EQ(ex.hx, col == 0 || col == 4 ? 5 : 7);
    EXPECT_EQ(ex.hz, row == 0 || row == 4 ? 5 : 7);
    for (int32_t p = 0; p < FAC_ROOMS; p++) {
      const FacRoom& rm = fac_rooms[p];
      int32_t c = rm.cz * FAC_GRID + rm.cx;
      if (rm.style == FAC_STYLE_JUNCTION) {
        EXPECT_EQ(fac_room_grid[c], 0);
        EXPECT_EQ(fac_walk_grid[c], 1);
      } else {
        EXPECT_EQ(fac_room_grid[c], p + 1);
        EXPECT_EQ(fac_walk_grid[c], 2);
      }
    }
    // The tree spans the plan: every walkable cell is reached from the exit and the start.
    for (int32_t i = 0; i < FAC_GRID_CELLS; i++)
      if (fac_walk_grid[i]) {
        ASSERT_NE(fac_exit_dist[i], FAC_DIST_UNREACHED) << i;
        ASSERT_NE(fac_start_dist[i], FAC_DIST_UNREACHED) << i;
      }
    EXPECT_LE(fac_box_count, FAC_BOXES_MAX);
    EXPECT_LE(fac_prop_count, FAC_PROPS_MAX);
    EXPECT_LE(fac_level_light_count, FAC_LEVEL_LIGHTS_MAX);
    EXPECT_LE(fac_trap_count, FAC_TRAPS_MAX);
    EXPECT_LE(fac_dormant_count, FAC_DORMANT_MAX);
    for (int32_t i = 0; i < fac_trap_count; i++)
      if (fac_traps[i].kind == FAC_TRAP_GATE) {
        ASSERT_GE(fac_traps[i].box, 0);
        EXPECT_EQ(fac_boxes[fac_traps[i].box].top, 0.0f);  // open until its cycle closes it
      }
    // The wall image: a walkable cell is 0 two texels in, the border is wall.
    EXPECT_EQ(fac_wall_image[(ex.cz + 2) * 64 + ex.cx + 2], 0);
    EXPECT_EQ(fac_wall_image[0], 255);
  }
}

TEST_F(FacLevel, BagHandsOutEveryWeaponOnceInTenAndNeverTwiceInARow) {
  fac_generate_level(42u);  // the rooms already took some weapons from the bag
  fac_weapon_bag_left = 0;
  fac_last_bag_item = -1;
  std::vector<int32_t> got;
  for (int32_t i = 0; i < 100; i++) got.push_back(fac_next_bag_item());
  for (int32_t block = 0; block < 10; block++) {
    std::vector<int32_t> ten(got.begin() + block * 10, got.begin() + block * 10 + 10);
    std::sort(ten.begin(), ten.end());
    std::vector<int32_t> want(FAC_BAG_ITEMS, FAC_BAG_ITEMS + FAC_BAG_SIZE);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ten, want) << "pickups " << block * 10 << "..";
  }
  for (size_t i = 1; i < got.size(); i++) EXPECT_NE(got[i], got[i - 1]) << i;
  // The first weapon pickup of each room follows the same bag, so the first ten rooms' weapons
  // of a level are the ten ids once each.
  fac_generate_level(42u);
  std::vector<int32_t> weapons;
  for (int32_t i = 0; i < fac_pickup_count; i++)
    if (fac_pickups[i].kind == FAC_PICKUP_WEAPON) weapons.push_back(fac_pickups[i].value);
  if (weapons.size() >= 10) {
    std::vector<int32_t> ten(weapons.begin(), weapons.begin() + 10), want(FAC_BAG_ITEMS, FAC_BAG_ITEMS + 10);
    std::sort(ten.begin(), ten.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ten, want);
  }
}

TEST_F(FacLevel, IsFreeIgnoresBoxesNoHigherThanThreeTenthsAboveTheFeet) {
  fac_generate_level(7u);
  const FacRoom& st = fac_rooms[fac_start_room];
  float x = fac_cell_to_world(st.cx), z = fac_cell_to_world(st.cz);
  fac_box_count = 0;
  ASSERT_EQ(fac_is_free(x, z, 2.0f, 0.32f), 1);
  fac_add_box(x + 0.5f, z, 0.3f, 0.3f, 2.3f, FAC_BOX_CRATE);
  EXPECT_EQ(fac_is_free(x, z, 2.0f, 0.32f), 1);  // top 2.3: stepped over at height 2
  EXPECT_EQ(fac_is_free(x, z, 1.9f, 0.32f), 0);
  fac_boxes[0].top = 2.31f;
  EXPECT_EQ(fac_is_free(x, z, 2.0f, 0.32f), 0);
  // Off the grid and on solid cells nothing is free.
  EXPECT_EQ(fac_is_free(-100.0f, z, 0.0f, 0.32f), 0);
  EXPECT_EQ(fac_cell_blocked(1000.0f, 1000.0f), 1);
  EXPECT_EQ(fac_cell_blocked(x, z), 0);
}

TEST_F(FacLevel, KeysForAnyServerValue) {
  struct Case {
    int32_t wanted, most;
  };
  const Case cases[] = {{0, 0}, {-5, 0}, {INT_MIN, 0}, {1, 1}, {4, 4}, {20, 16}, {INT_MAX, 16}};
  for (const Case& c : cases) {
    data_rules[266] = c.wanted;
    fac_generate_level(555u);
    EXPECT_LE(fac_key_count, c.most) << c.wanted;
    int32_t keys = 0;
    for (int32_t i = 0; i < fac_pickup_count; i++)
      if (fac_pickups[i].kind == FAC_PICKUP_KEY) {
        keys++;
        EXPECT_LT(fac_pickups[i].value, FAC_KEYS_MAX);
      }
    EXPECT_EQ(keys, fac_key_count);
    if (c.wanted <= 0) {
      EXPECT_EQ(keys, 0);
    }
  }
  // The keys draw from their own generator: the level around them does not depend on them.
  data_rules[266] = 0;
  fac_generate_level(555u);
  int32_t boxes = fac_box_count, lights = fac_level_light_count;
  uint32_t after = fac_rng_state;
  data_rules[266] = 16;
  fac_generate_level(555u);
  EXPECT_EQ(fac_box_count, boxes);
  EXPECT_EQ(fac_level_light_count, lights);
  EXPECT_EQ(fac_rng_state, after);
}

TEST_F(FacLevel, RandBelowStaysInRangeForAnyCount) {
  fac_rng_state = 1u;
  for (int32_t n : {1, 2, 9, 1000, INT_MAX}) {
    for (int32_t i = 0; i < 50; i++) {
      int32_t v = fac_rand_below(n);
      EXPECT_GE(v, 0);
      EXPECT_LT(v, n);
    }
  }
  EXPECT_EQ(fac_rand_below(0), 0);
  EXPECT_EQ(fac_rand_below(-3), 0);
}

TEST_F(FacLevel, AKeptLevelIsPutBackAsGenerated) {
  fac_test_keep_level = 1;
  fac_generate_level(1234u);
  uint32_t first = level_hash();
  uint32_t rng = fac_rng_state;
  std::vector<FacBox> boxes(fac_boxes, fac_boxes + fac_box_count);
  std::vector<FacPickup> pickups(fac_pickups, fac_pickups + fac_pickup_count);
  // Play shoots boxes, takes and adds pickups, explores, wakes sleepers, lights the traps and
  // draws from the level's generator.
  fac_boxes[0].hp = -1.0f;
  fac_boxes[1].top = 7.0f;
  fac_pickups[0].taken = 1;
  fac_add_pickup(1.0f, 1.0f, FAC_PICKUP_KEY, 3);
  fac_explored_grid[FAC_GRID_CELLS / 2] = 1;
  fac_dormant_woken[0] = 1;
  fac_add_light(1.0f, 1.0f, 1.0f, 5.0f, 1.0f, 1.0f, 1.0f, 1.0f, FAC_LIGHT_JETS);
  for (int32_t i = 0; i < 5; i++) fac_rand01();
  fac_next_bag_item();
  fac_generate_level(1234u);
  EXPECT_EQ(level_hash(), first);
  EXPECT_EQ(fac_rng_state, rng);
  ASSERT_EQ(fac_box_count, (int32_t)boxes.size());
  EXPECT_EQ(std::memcmp(fac_boxes, boxes.data(), sizeof(FacBox) * boxes.size()), 0);
  ASSERT_EQ(fac_pickup_count, (int32_t)pickups.size());
  EXPECT_EQ(std::memcmp(fac_pickups, pickups.data(), sizeof(FacPickup) * pickups.size()), 0);
  EXPECT_EQ(fac_explored_grid[FAC_GRID_CELLS / 2], 0);
  EXPECT_EQ(fac_dormant_woken[0], 0);
  // Another seed is built, and the first again after it.
  fac_generate_level(98765u);
  EXPECT_NE(level_hash(), first);
  fac_generate_level(1234u);
  EXPECT_EQ(level_hash(), first);
}

}  // namespace
