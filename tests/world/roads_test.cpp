// The road grid and visual types: no grid near the origin, hamlet strips that stop at the first
// cell that fails, bridges only as bridges, marked cells kept free, and the written tables.
#include <gtest/gtest.h>

#include "core/rng.h"
#include "world/cells.h"
#include "world/gen.h"
#include "world/world.h"

namespace {

// The grid's block layout of a cell: its road column and road row.
void grid_lines(int32_t x, int32_t y, int32_t* col, int32_t* row, uint32_t* f) {
  int32_t bx = x >= 0 ? x / 14 : -((-x + 13) / 14), by = y >= 0 ? y / 14 : -((-y + 13) / 14);
  *col = bx * 14 + (int32_t)(hash_cell((uint32_t)bx, 0, 9061) % 6u) + 4;
  *row = by * 14 + (int32_t)(hash_cell(0, (uint32_t)by, 9062) % 6u) + 4;
  *f = hash_cell((uint32_t)bx, (uint32_t)by, 9063);
}

}  // namespace

TEST(WorldRoads, TablesAsWritten) {
  // Column sums of the class percentages (obstacles, buildings, site ground) over kinds 0..20,
  // and sample rows.
  int32_t sums[3] = {};
  for (int32_t t = 0; t <= 20; t++) {
    for (int32_t c = 0; c < 3; c++) sums[c] += wgen_class_percent(t, c);
  }
  EXPECT_EQ(sums[0], 115);
  EXPECT_EQ(sums[1], 237);
  EXPECT_EQ(sums[2], 674);
  EXPECT_EQ(wgen_class_percent(10, 0), 40);
  EXPECT_EQ(wgen_class_percent(17, 1), 32);
  EXPECT_EQ(wgen_class_percent(18, 2), 55);
  int32_t visual = 0;
  for (int32_t t = 0; t <= 20; t++) visual += wgen_visual_of_terrain(t);
  EXPECT_EQ(visual, 170);
  EXPECT_EQ(wgen_visual_of_terrain(5), 18);
  EXPECT_EQ(wgen_visual_of_terrain(8), 17);
  EXPECT_EQ(wgen_visual_of_terrain(17), 4);
}

TEST(WorldRoads, NoGridWithinSixCellsOfTheOrigin) {
  for (int32_t y = -6; y <= 6; y++) {
    for (int32_t x = -6; x <= 6; x++) EXPECT_EQ(wgen_road_value(x, y), 0) << x << "," << y;
  }
  for (int32_t y = -1; y <= 1; y++) {
    for (int32_t x = -1; x <= 1; x++) EXPECT_EQ(wgen_cell_class(x, y), 0);
  }
}

// Over a window: every grid cell lies on its block's lines, hamlet cells follow an unbroken strip
// of strictly good cells from the road column, roads on land that is not open are bridges, and
// the visual type of a bridge is 20 only on a chunk bridge.
TEST(WorldRoads, GridCellsFollowTheirRules) {
  int32_t roads = 0, hamlets = 0, bridges = 0, refused_strips = 0;
  for (int32_t y = -200; y < 200; y++) {
    for (int32_t x = -200; x < 200; x++) {
      int32_t v = wgen_road_value(x, y), col, row;
      uint32_t f;
      grid_lines(x, y, &col, &row, &f);
      if (y == row - 1 && x >= col && x <= col + (int32_t)(f % 4u)) {
        bool ok = true;
        for (int32_t i = col; i <= x; i++) ok = ok && wgen_road_cell_ok(i, y, true);
        ASSERT_EQ(v, ok ? ((f >> 2) & 1u ? 2 : 3) : 0) << x << "," << y;
        hamlets += ok;
        refused_strips += !ok && wgen_road_cell_ok(x, y, true);
        continue;
      }
      if (!v) continue;
      ASSERT_EQ(v, 1);
      roads++;
      ASSERT_TRUE(x == col || y == row || x == col + 1 || y == row + 1) << x << "," << y;
      if (!wgen_is_open_terrain(wgen_cell_terrain(x, y))) {
        ASSERT_TRUE(x == col || y == row);
        ASSERT_TRUE((x == col && wgen_bridge_ok(x, y, 0, 1)) || (y == row && wgen_bridge_ok(x, y, 1, 0)));
        bridges++;
      }
      if (world_cell_visual_type(x, y) == 20) {
        ASSERT_TRUE(wgen_cell_flags(x, y) & WGEN_FLAG_BRIDGE);
      }
    }
  }
  EXPECT_GT(roads, 1000);
  EXPECT_GT(hamlets, 0);
  EXPECT_GT(refused_strips, 0) << "a strip cell that passes alone stays empty after a failing one";
  EXPECT_GT(bridges, 0);
}

// The grid keeps off the home cell and off every owned cell.
TEST(WorldRoads, HomeAndOwnedCellsStayFree) {
  int32_t found = 0;
  for (int32_t y = 20; y < 120 && found < 2; y++) {
    for (int32_t x = 20; x < 120 && found < 2; x++) {
      int32_t v = wgen_road_value(x, y);
      if (!v || world_road_value(x, y) != v) continue;
      found++;
      int32_t kind = wgen_cell_terrain(x, y);
      if (found == 1) {
        world_home_x = x, world_home_y = y;
      } else {
        OwnedCell* c = world_cell_record(x, y, 1);
        ASSERT_NE(c, nullptr);
        c->owner = 7;
      }
      EXPECT_EQ(world_road_value(x, y), 0);
      EXPECT_EQ(world_cell_terrain_roads(x, y), kind);
      EXPECT_EQ(world_cell_flags_roads(x, y), wgen_cell_flags(x, y));
      EXPECT_EQ(wgen_road_value(x, y), v) << "the raw grid stays";
    }
  }
  EXPECT_EQ(found, 2);
  world_home_x = world_home_y = 0;
}

// Hamlets show as settlement ground, roads raise the route bit, and a river cell's decoration
// sits on a diagonal of the cell.
TEST(WorldRoads, GridShowsInTerrainFlagsAndDecoration) {
  int32_t checked = 0, decorated = 0;
  for (int32_t y = -150; y < 150; y++) {
    for (int32_t x = -150; x < 150; x++) {
      int32_t v = world_road_value(x, y);
      int32_t t = world_cell_terrain_roads(x, y);
      if (v == 2) {
        EXPECT_EQ(t, 14);
      }
      if (v == 3) {
        EXPECT_EQ(t, 15);
      }
      if (v == 1) {
        EXPECT_TRUE(world_cell_flags_roads(x, y) & WGEN_FLAG_ROUTE);
      }
      checked += v != 0;
      float dx, dz;
      world_cell_decor_offset(x, y, &dx, &dz);
      if (!(wgen_cell_flags(x, y) & WGEN_FLAG_RIVER)) {
        EXPECT_EQ(dx, 0.0f);
        EXPECT_EQ(dz, 0.0f);
      } else if (dx != 0.0f) {
        decorated++;
        EXPECT_EQ(dx < 0.0f ? -dx : dx, 0.44f);
        EXPECT_EQ(dz < 0.0f ? -dz : dz, 0.44f);
      }
      int32_t vis = world_cell_visual_type(x, y);
      ASSERT_GE(vis, 0);
      ASSERT_LE(vis, 20);
    }
  }
  EXPECT_GT(checked, 0);
  EXPECT_GT(decorated, 0);
}
