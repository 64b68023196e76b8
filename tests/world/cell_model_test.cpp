// The world cell model: the building-kind table as written, the home cells, rivers and routes
// that keep classes off them, the one special building of a block found with floor division
// (so negative blocks are blocks of their own), the rules switch that turns the choice off, the
// server's cells overriding the generated ones, danger, and the destination word.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>

#include "core/rng.h"
#include "data/rules.h"
#include "net/net.h"
#include "world/cell_model.h"
#include "world/gen.h"
#include "world/server_lists.h"
#include "world/world.h"

namespace {

struct RulesGuard {
  int32_t saved[3] = {data_rules[2472], data_rules[2473], data_rules[2475]};
  RulesGuard(int32_t size, int32_t margin, int32_t bonus) {
    data_rules[2472] = size, data_rules[2473] = margin, data_rules[2475] = bonus;
    world_clear_site_caches();
  }
  ~RulesGuard() {
    data_rules[2472] = saved[0], data_rules[2473] = saved[1], data_rules[2475] = saved[2];
    world_clear_site_caches();
  }
};

int32_t floor_div(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The chosen special building of block (bx, by), found by walking the block as written.
bool chosen_cell(int32_t bx, int32_t by, int32_t s, int32_t m, int32_t* x, int32_t* y) {
  bool found = false;
  uint32_t best = 0;
  for (int32_t j = m; j < s - m; j++) {
    for (int32_t i = m; i < s - m; i++) {
      int32_t cx = bx * s + i, cy = by * s + j;
      if (wgen_cell_class(cx, cy) != 3 || world_is_special_tile(cx, cy) || wgen_building_kind_base(cx, cy) != 5) continue;
      uint32_t h = hash_cell((uint32_t)cx, (uint32_t)cy, 77);
      if (!found || h < best) found = true, best = h, *x = cx, *y = cy;
    }
  }
  return found;
}

}  // namespace

TEST(WorldCellModel, BuildingWeightsAsWritten) {
  const int32_t column_sums[7] = {205, 130, 230, 415, 240, 320, 260};
  for (int32_t k = 0; k < 7; k++) {
    int32_t sum = 0;
    for (int32_t t = 0; t <= 20; t++) sum += world_building_weight(t, k);
    EXPECT_EQ(sum, column_sums[k]) << "kind " << k;
  }
  for (int32_t t = 3; t <= 20; t++) {
    int32_t row = 0;
    for (int32_t k = 0; k < 7; k++) row += world_building_weight(t, k);
    EXPECT_EQ(row, 100) << "terrain " << t;
  }
  EXPECT_EQ(world_building_weight(4, 3), 50);
  EXPECT_EQ(world_building_weight(14, 5), 40);
  EXPECT_EQ(world_building_weight(18, 1), 45);
  EXPECT_EQ(world_building_weight(2, 6), 0);
}

TEST(WorldCellModel, HomeCellsAreEmptyAndSafe) {
  for (int32_t y = -1; y <= 1; y++) {
    for (int32_t x = -1; x <= 1; x++) {
      EXPECT_EQ(world_cell_class(x, y), CELL_EMPTY);
      EXPECT_EQ(world_cell_danger(x, y), 1);
    }
  }
  // Danger grows with the octagonal distance and takes 0..2 of jitter.
  struct Case { int32_t x, y, base; } cases[] = {{3, 3, 0}, {10, 3, 3}, {-10, -3, 3}, {0, -30, 10}, {-40, 40, 20}};
  for (const Case& c : cases) {
    int32_t d = world_home_danger(c.x, c.y);
    if (c.base == 0) {
      EXPECT_EQ(d, 1);
      continue;
    }
    EXPECT_EQ(d, c.base + (int32_t)(hash_cell((uint32_t)c.x, (uint32_t)c.y, 3) % 3u) + 1) << c.x << "," << c.y;
  }
}

TEST(WorldCellModel, RiversAndRoutesKeepTheirClasses) {
  int32_t rivers = 0, routes = 0;
  for (int32_t y = -200; y < 200; y += 1) {
    for (int32_t x = -200; x < 200; x += 1) {
      uint16_t f = wgen_cell_flags(x, y);
      int32_t c = wgen_cell_class(x, y);
      if (f & WGEN_FLAG_RIVER) {
        rivers++;
        EXPECT_TRUE(c != CELL_OBSTACLE && c != CELL_BUILDING) << x << "," << y;
      }
      if (f & WGEN_FLAG_ROUTE) {
        routes++;
        EXPECT_NE(c, CELL_OBSTACLE) << x << "," << y;
      }
      // Near a 48-block's site only buildings keep their class.
      if (world_near_block_site(x, y)) { EXPECT_TRUE(world_cell_class(x, y) == CELL_EMPTY || c == CELL_BUILDING); }
    }
  }
  EXPECT_GT(rivers, 0);
  EXPECT_GT(routes, 0);
}

// One special building per block, found in the block's own cells: with floor division the
// blocks below zero are whole blocks of 16 (cells -16..-1), not halves of block 0.
TEST(WorldCellModel, SpecialBuildingIsTheBlocksSmallestHashCell) {
  RulesGuard rules(16, 3, 4);
  int32_t checked = 0;
  for (int32_t by = -4; by < 4; by++) {
    for (int32_t bx = -4; bx < 4; bx++) {
      int32_t cx = 0, cy = 0;
      bool found = chosen_cell(bx, by, 16, 3, &cx, &cy);
      for (int32_t j = 0; j < 16; j++) {
        for (int32_t i = 0; i < 16; i++) {
          int32_t x = bx * 16 + i, y = by * 16 + j;
          ASSERT_EQ(floor_div(x, 16), bx);
          if (wgen_cell_class(x, y) != 3 || world_is_special_tile(x, y) || wgen_building_kind_base(x, y) != 5) continue;
          bool chosen = found && x == cx && y == cy;
          EXPECT_EQ(wgen_building_kind(x, y) == 5, chosen) << x << "," << y;
          EXPECT_EQ(world_is_special_site(x, y), chosen);
          EXPECT_EQ(world_special_site_bonus(x, y), chosen ? 4 : 0);
          if (chosen) {
            EXPECT_EQ(world_cell_danger(x, y), world_home_danger(x, y) + 4);
            checked++;
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 3);
}

TEST(WorldCellModel, RulesSwitchLeavesEveryKind5) {
  RulesGuard rules(0, 3, 4);
  int32_t fives = 0;
  for (int32_t y = -60; y < 60; y++) {
    for (int32_t x = -60; x < 60; x++) {
      if (wgen_cell_class(x, y) != 3 || wgen_building_kind_base(x, y) != 5) continue;
      fives++;
      EXPECT_EQ(wgen_building_kind(x, y), 5);
      EXPECT_FALSE(world_is_special_site(x, y));
    }
  }
  EXPECT_GT(fives, 5);
}

// A redrawn kind never comes out 5: one special building per block at most, also for block
// sizes the rules cannot mean (held to 4..128 cells, a negative margin to none).
TEST(WorldCellModel, AtMostOneSpecialBuildingPerBlock) {
  struct Case { int32_t size, margin, block; } cases[] = {{16, 3, 16}, {1, 3, 4}, {1000000, -50, 128}};
  for (const Case& c : cases) {
    RulesGuard rules(c.size, c.margin, 1);
    std::map<std::pair<int32_t, int32_t>, int32_t> per_block;
    for (int32_t y = -140; y < 140; y++) {
      for (int32_t x = -140; x < 140; x++) {
        if (wgen_cell_class(x, y) != 3) continue;
        int32_t base = wgen_building_kind_base(x, y), k = wgen_building_kind(x, y);
        ASSERT_TRUE(k >= 0 && k <= 6);
        if (base != 5) { EXPECT_EQ(k, base); }
        if (k == 5) per_block[{floor_div(x, c.block), floor_div(y, c.block)}]++;
      }
    }
    EXPECT_FALSE(per_block.empty()) << c.size;
    for (const auto& b : per_block) EXPECT_EQ(b.second, 1) << c.size << ": block " << b.first.first << "," << b.first.second;
  }
}

TEST(WorldCellModel, ServerCellsOverrideTheGeneratedOnes) {
  // A generated empty cell and a generated site-ground cell.
  int32_t ex = 0, ey = 0, gx = 0, gy = 0;
  for (int32_t x = 20; x < 200 && (!ex || !gx); x++) {
    if (!ex && wgen_cell_class(x, 30) == CELL_EMPTY && !world_near_block_site(x, 30)) ex = x, ey = 30;
    if (!gx && wgen_cell_class(x, 30) == CELL_SITE_GROUND && !world_near_block_site(x, 30)) gx = x, gy = 30;
  }
  ASSERT_TRUE(ex && gx);
  world_cell_list_a[0] = ServerCell{ex, ey, 3};
  world_cell_list_a[1] = ServerCell{gx, gy, 8};
  world_cell_list_a_count = 2;

  // Offline the lists are not asked.
  EXPECT_EQ(world_cell_class(ex, ey), CELL_EMPTY);
  EXPECT_EQ(world_server_cell_kind(ex, ey), 0);

  online_mode = 1;
  EXPECT_EQ(world_cell_class(ex, ey), CELL_BUILDING);
  EXPECT_EQ(world_building_kind(ex, ey), 2);
  EXPECT_EQ(world_cell_class(gx, gy), CELL_BUILDING);
  EXPECT_EQ(world_building_kind(gx, gy), 7);
  online_mode = 0;
  world_cell_list_a_count = 0;
}

TEST(WorldCellModel, HighlandIsAnObstacleOnPeaks) {
  int32_t peaks = 0;
  for (int32_t y = -300; y < 300; y += 2) {
    for (int32_t x = -300; x < 300; x += 2) {
      bool want = wgen_cell_terrain(x, y) == 10 && world_cell_class(x, y) == CELL_OBSTACLE;
      EXPECT_EQ(world_is_class1_highland(x, y), want);
      peaks += want;
    }
  }
  EXPECT_GT(peaks, 0);
}

TEST(WorldCellModel, SceneOfACellRelativeToTheAirship) {
  ship_offset_x = 0.5f, ship_offset_y = -0.25f;
  float sx, sz;
  world_cell_to_scene(2, -3, &sx, &sz);
  EXPECT_FLOAT_EQ(sx, 1.5f * 1.5f + 11.0f);
  EXPECT_FLOAT_EQ(sz, -2.75f * 1.5f + 11.0f);
  ship_offset_x = ship_offset_y = 0.0f;
  world_cell_to_scene(0, 0, &sx, &sz);
  EXPECT_FLOAT_EQ(sx, 11.0f);
  EXPECT_FLOAT_EQ(sz, 11.0f);
}

TEST(WorldCellModel, DestinationWordHoldsOnlySixteenBitCells) {
  struct Case { int32_t x, y; bool fits; } cases[] = {
      {0, 0, true},          {-1, -1, true},           {32767, -32768, true}, {-32768, 32767, true},
      {32768, 0, false},     {0, -32769, false},       {INT32_MIN, 5, false}, {7, INT32_MAX, false},
  };
  for (const Case& c : cases) {
    int32_t word = 0x5A5A5A5A;
    EXPECT_EQ(world_pack_destination(c.x, c.y, &word), c.fits) << c.x << "," << c.y;
    if (!c.fits) {
      EXPECT_EQ(word, 0x5A5A5A5A) << "a cell that does not fit leaves the word";
      continue;
    }
    int32_t x, y;
    world_unpack_destination(word, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  int32_t word;
  ASSERT_TRUE(world_pack_destination(-2, 3, &word));
  EXPECT_EQ((uint32_t)word, 0x0003FFFEu) << "y in the high half, x in the low half";
}
