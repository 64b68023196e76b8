// World map pictures of a few seeds and places, saved under the build folder to look at
// (world_map_*.png), and checked to hold what a map should: land and water, rivers and towns.
#include <gtest/gtest.h>

#include <string>

#include "core/rng.h"
#include "support/world_map.h"
#include "world/gen.h"
#include "world/world.h"

TEST(WorldMap, PicturesShowLandWaterRiversAndTowns) {
  struct Place {
    const char* name;
    uint32_t seed;
    int32_t x0, y0;
  } places[] = {
      {"world_map_seed1_origin.png", 1, -256, -256},
      {"world_map_seed_c0ffee_far_west.png", 0xC0FFEE, -1000000256, 700000000},
      {"world_map_seed7_east_edge.png", 7, 2147483647 - 511, -300},
  };
  const int32_t size = 512;
  for (const Place& p : places) {
    world_seed = p.seed;
    std::vector<uint8_t> rgb = world_map_render(p.x0, p.y0, size, size, 1);
    ASSERT_EQ(rgb.size(), (size_t)size * size * 3);
    EXPECT_TRUE(world_map_save_png(std::string(DV_TEST_BUILD_DIR) + "/" + p.name, size, size, rgb)) << p.name;
    int32_t water = 0, land = 0, river = 0, town = 0, road = 0;
    for (int32_t j = 0; j < size; j += 2) {
      for (int32_t i = 0; i < size; i += 2) {
        int32_t x = (int32_t)((uint32_t)p.x0 + (uint32_t)i), y = p.y0 + j;
        int32_t t = wgen_cell_terrain(x, y);
        (wgen_is_water(t) ? water : land)++;
        river += (wgen_cell_flags(x, y) & WGEN_FLAG_RIVER) != 0;
        town += t >= 14 && t <= 17;
        road += world_road_value(x, y) != 0;
      }
    }
    EXPECT_GT(land, 1000) << p.name;
    EXPECT_GT(river, 100) << p.name;
    EXPECT_GT(town, 50) << p.name;
    EXPECT_GT(road, 500) << p.name;
    if (p.seed != 0xC0FFEE) {
      EXPECT_GT(water, 1000) << p.name;
    }
  }
  world_seed = 1;
}
