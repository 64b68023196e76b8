// The structure analysis and its cache, on maps drawn as text: links and thick blocks, door
// spans, outside and rooms, wall sides, roof heights, runs with their end codes, broken ends,
// and when the structures are analysed and emitted anew.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>
#include <initializer_list>

#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "data/rules.h"
#include "render/model_kit.h"
#include "scene/map.h"

namespace {

// '#' brick wall (kind 2, code 11), 'P' plain wall (kind 2, code 0), 't' timber wall (code 12),
// 'o' low wall (kind 1, code 0), 'w' brick window (kind 1, code 35), 'c' a crate (kind 1,
// code 2); anything else free floor. Row 0 first.
void draw(std::initializer_list<const char*> rows) {
  std::memset(&battle_grid, 0, sizeof battle_grid);
  std::memset(bmap_wall_height, 0, sizeof bmap_wall_height);
  std::memset(bmap_regions, 0, sizeof bmap_regions);
  std::memset(bmap_corner_height, 0, sizeof bmap_corner_height);
  bmap_elev_count = 0;
  bmap_relief_on = 0;
  game_state = PLAY;
  battle_bio = 2;
  data_rules[1097] = 60;
  data_rules[1191] = 120;
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; row[x] && x < BATTLE_GRID; x++) {
      switch (row[x]) {
        case '#': bmap_set_cell(x, y, 2, 11); break;
        case 'P': bmap_set_cell(x, y, 2, 0); break;
        case 't': bmap_set_cell(x, y, 2, 12); break;
        case 'o': bmap_set_cell(x, y, 1, 0); break;
        case 'w': bmap_set_cell(x, y, 1, 35); break;
        case 'c': bmap_set_cell(x, y, 1, 2); break;
        default: break;
      }
    }
    y++;
  }
  // A new map: the analysis and the cache start over.
  mapgen_map_serial++;
}

int at(int x, int y) { return y * BATTLE_GRID + x; }

int32_t draw_structures() {
  mdl_begin_frame();
  scene_structures_draw();
  return mdl_instance_count;
}

}  // namespace

TEST(MapStruct, WallKindsFromTheLayers) {
  draw({"#Ptoowc"});
  bmap_set_cell(7, 0, 1, 36);
  bmap_set_cell(8, 0, 2, 1);
  bmap_set_cell(9, 0, 2, 10);
  const int want[] = {11, 1, 12, 1, 1, 11, 0, 12, 1, 0};
  for (int x = 0; x < 10; x++) EXPECT_EQ(scene_struct_kind(x, 0), want[x]) << "x " << x;
  EXPECT_EQ(scene_struct_kind(-1, 0), 0);
  EXPECT_EQ(scene_struct_kind(0, 26), 0);
}

TEST(MapStruct, AnEmptyMapEmitsNothingAndReplaysWithoutRebuilding) {
  draw({});
  int32_t before = scene_struct_rebuilds;
  EXPECT_EQ(draw_structures(), 0);
  EXPECT_EQ(scene_struct_cache.count, 0);
  EXPECT_EQ(scene_struct_rebuilds, before + 1);
  EXPECT_EQ(draw_structures(), 0);
  EXPECT_EQ(scene_struct_rebuilds, before + 1);
}

TEST(MapStruct, ADoorGapIntoARoomIsOneRunWithAFrame) {
  draw({
      "..........",
      ".#######..",
      ".#.....#..",
      ".#.....#..",
      ".###.###..",
      "..........",
  });
  scene_struct_analyse();
  // The room inside, the outside around, the gap an opening with a one-cell span.
  EXPECT_EQ(scene_struct.region[at(3, 2)], 2);
  EXPECT_EQ(scene_struct.region[at(0, 0)], 1);
  EXPECT_EQ(scene_struct.region[at(4, 5)], 1);
  EXPECT_EQ(scene_struct.opening[at(4, 4)], 1);
  EXPECT_EQ(scene_struct.span[0][at(4, 4)], 2);
  // The bottom wall has the outside on its plus side (y + 1), the top wall on its minus side.
  EXPECT_EQ(scene_struct.side[0][at(2, 4)], 1);
  EXPECT_EQ(scene_struct.side[0][at(3, 1)], -1);
  EXPECT_EQ(scene_struct.side[1][at(1, 2)], -1);
  EXPECT_EQ(scene_struct.side[1][at(7, 2)], 1);
  // The run steps over the door from x = 3 to x = 5 and meets the corners with code 1.
  EXPECT_EQ(scene_struct_run_step(0, 4, 3), 2);
  EXPECT_TRUE(scene_struct_door_follows(0, 3, 4, 1));
  EXPECT_EQ(scene_struct_end_code(0, 1, 4, -1), 1);
  EXPECT_EQ(scene_struct_end_code(0, 7, 4, 1), 1);
  // The door frame's jambs stand in the gap: boxes of the frame stone colour there.
  draw_structures();
  int frames = 0;
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    const Instance& in = mdl_instances[i];
    if (in.ic[3] == 6.0f && in.r0[3] > 4.0f && in.r0[3] < 5.0f && in.r2[3] > 4.0f && in.r2[3] < 5.0f) frames++;
  }
  EXPECT_GE(frames, 3);
}

TEST(MapStruct, AGapBetweenTwoWallsWithNoRoomIsNoDoor) {
  draw({
      "..........",
      ".###.###..",
      "..........",
  });
  scene_struct_analyse();
  EXPECT_EQ(scene_struct.opening[at(4, 1)], 1);
  EXPECT_EQ(scene_struct.span[0][at(4, 1)], 0);
  EXPECT_EQ(scene_struct_run_step(0, 1, 3), 0);
  EXPECT_EQ(scene_struct_end_code(0, 3, 1, 1), 0);
  // Free ends on both walls: two runs.
  EXPECT_TRUE(scene_struct_in_run(0, 1, 1));
  EXPECT_TRUE(scene_struct_in_run(0, 5, 1));
}

TEST(MapStruct, BlocksJoinAlongXOnTiesAndAlongZOnlyWhenLonger) {
  struct Case {
    int w, h;
    int link_x, link_z, thick_x, thick_z;
  } cases[] = {
      {2, 2, 1, 0, 0, 1},  // tie: joined along x, the z join refused
      {2, 3, 0, 1, 1, 0},  // taller: joined along z
      {3, 2, 1, 0, 0, 1},  // wider: joined along x
  };
  for (const Case& c : cases) {
    draw({});
    for (int y = 2; y < 2 + c.h; y++) {
      for (int x = 2; x < 2 + c.w; x++) bmap_set_cell(x, y, 2, 11);
    }
    mapgen_map_serial++;
    scene_struct_analyse();
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(scene_struct.link[0][at(2, 2)], c.link_x);
    EXPECT_EQ(scene_struct.link[1][at(2, 2)], c.link_z);
    EXPECT_EQ(scene_struct.thick[0][at(2, 2)], c.thick_x);
    EXPECT_EQ(scene_struct.thick[1][at(2, 2)], c.thick_z);
  }
  // The 2 x 2 block is more than half thick: drawn centred and a full cell wide.
  draw({"..", "..", "..##", "..##"});
  scene_struct_analyse();
  EXPECT_EQ(scene_struct.side[0][at(2, 2)], 2);
  EXPECT_FLOAT_EQ(scene_wall_half_thickness(2), 0.5f);
  EXPECT_FLOAT_EQ(scene_wall_offset(2), 0.0f);
  EXPECT_FLOAT_EQ(scene_wall_offset(-1), -0.29f);
}

TEST(MapStruct, APocketOfFewerThanFourCellsCountsAsOutside) {
  draw({
      "......",
      ".####.",
      ".#..#.",
      ".####.",
  });
  scene_struct_analyse();
  EXPECT_EQ(scene_struct.region[at(2, 2)], 1);
  EXPECT_EQ(scene_struct.region[at(3, 2)], 1);
}

TEST(MapStruct, RoofsFromTheBuildingsHeightClassAndGround) {
  draw({
      "..........",
      ".#####....",
      ".#...#....",
      ".#...#....",
      ".#####....",
  });
  for (int y = 1; y <= 4; y++) {
    for (int x = 1; x <= 5; x++) bmap_wall_height[at(x, y)] = 14;
  }
  bmap_wall_height[at(1, 1)] = 20;  // one odd cell does not move the building's class
  scene_struct_analyse();
  EXPECT_NEAR(scene_struct.roof[at(3, 1)], 1.4f + 2.07f, 1e-5f);
  EXPECT_NEAR(scene_struct.roof[at(1, 1)], 1.4f + 2.07f, 1e-5f);
  EXPECT_FLOAT_EQ(scene_struct.roof[at(3, 2)], 0.0f);
  EXPECT_NEAR(scene_cell_wall_top(3, 1), 1.4f, 1e-5f);

  // On a slope of less than 0.6 the roof is flat at the highest ground; with more it steps.
  struct Case {
    float rise;  // corner height per column (times 0.6 world units)
    float roof_left, roof_right;
  } cases[] = {
      {0.1f, 0.0f, 0.0f},
      {0.5f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    draw({
        "..........",
        ".#####....",
        ".#...#....",
        ".#...#....",
        ".#####....",
    });
    bmap_relief_on = 1;
    bmap_relief_seed = 77;
    for (int y = 0; y < 27; y++) {
      for (int x = 0; x < 27; x++) bmap_corner_height[y * 27 + x] = c.rise * (float)x;
    }
    mapgen_map_serial++;
    scene_struct_analyse();
    float gmin = bmap_ground_height(1.5f, 2.5f), gmax = bmap_ground_height(5.5f, 2.5f);
    SCOPED_TRACE(testing::Message() << "ground " << gmin << ".." << gmax);
    if (gmax - gmin < 0.6f) {
      EXPECT_NEAR(scene_struct.roof[at(1, 2)], gmax + 3.07f, 1e-4f);
      EXPECT_NEAR(scene_struct.roof[at(5, 2)], gmax + 3.07f, 1e-4f);
    } else {
      // Whole units above the lowest ground, rounded up, never above the highest.
      for (int x = 1; x <= 5; x++) {
        float g = bmap_ground_height((float)x + 0.5f, 1.5f);
        float want = 1.0f + std::fmin(gmax, gmin + std::ceil(g - gmin - 0.05f)) + 2.07f;
        EXPECT_NEAR(scene_struct.roof[at(x, 1)], want, 1e-4f) << "x " << x;
      }
      EXPECT_LT(scene_struct.roof[at(1, 1)], scene_struct.roof[at(5, 1)]);
    }
  }
}

TEST(MapStruct, ABlastedWallLeavesABrokenEndAndOneRebuild) {
  draw({
      "..........",
      ".PPPPPPP..",
      "..........",
  });
  draw_structures();
  int32_t rebuilds = scene_struct_rebuilds;
  EXPECT_EQ(scene_struct_end_code(0, 7, 1, 1), 0);
  // A blast frees a cell in the middle: the pieces on either side show broken ends.
  bmap_set_cell(4, 1, 0, 9);
  EXPECT_EQ(scene_struct_end_code(0, 3, 1, 1), 3);
  EXPECT_EQ(scene_struct_end_code(0, 5, 1, -1), 3);
  int32_t n = draw_structures();
  EXPECT_EQ(scene_struct_rebuilds, rebuilds + 1);
  // The broken end of plain masonry shows bent reinforcing bars.
  int bars = 0;
  for (int32_t i = 0; i < n; i++) {
    const Instance& in = mdl_instances[i];
    if (in.ic[0] == 0.2f && in.ic[1] == 0.1f && in.ic[2] == 0.06f) bars++;
  }
  EXPECT_GT(bars, 0);
  // The cell stopped being a wall: the stored kinds stay (no new analysis) and the rubble
  // there keeps the look of the wall that stood there.
  EXPECT_EQ(scene_struct.kind[at(4, 1)], 1);
  draw_structures();
  EXPECT_EQ(scene_struct_rebuilds, rebuilds + 1);
}

TEST(MapStruct, TheCacheRebuildsOncePerGridChangeAndReplaysTheSameBoxes) {
  draw({
      "..........",
      ".#####....",
      ".#...#....",
      ".#...w....",
      ".##.##....",
  });
  int32_t first = draw_structures();
  ASSERT_GT(first, 0);
  std::vector<Instance> copy(mdl_instances, mdl_instances + first);
  int32_t rebuilds = scene_struct_rebuilds;
  // The same grid: a replay, byte for byte.
  ASSERT_EQ(draw_structures(), first);
  EXPECT_EQ(std::memcmp(copy.data(), mdl_instances, first * sizeof(Instance)), 0);
  EXPECT_EQ(scene_struct_rebuilds, rebuilds);
  // One byte of the object layer anywhere: exactly one rebuild.
  battle_grid.object[at(20, 20)] = 5;
  draw_structures();
  draw_structures();
  EXPECT_EQ(scene_struct_rebuilds, rebuilds + 1);
  // The replay fits into what is left of the stream.
  mdl_begin_frame();
  mdl_instance_count = MDL_MAX_INSTANCES - 5;
  scene_structures_draw();
  EXPECT_EQ(mdl_instance_count, MDL_MAX_INSTANCES);
  // A new wall cell makes the analysis stale; a new map does too.
  bmap_set_cell(10, 10, 2, 11);
  draw_structures();
  EXPECT_EQ(scene_struct.kind[at(10, 10)], 11);
}

TEST(MapStruct, TimberCornersInterlockAndLampsSitOnTheWallLine) {
  draw({
      "..........",
      ".ttttt....",
      ".t...t....",
      ".t...t....",
      ".ttttt....",
  });
  int32_t n = draw_structures();
  ASSERT_GT(n, 0);
  // Planks reach 0.15 past the corner on alternate rows: some plank of the top run starts
  // before the far face of the left wall, some stops short of it.
  scene_struct_analyse();
  int32_t s = scene_struct.side[1][at(1, 2)];
  float face = 1.5f + scene_wall_offset(s) - scene_wall_half_thickness(s);
  int proud = 0, short_of = 0;
  for (int32_t i = 0; i < n; i++) {
    const Instance& in = mdl_instances[i];
    if (in.ic[3] != 10.0f || in.r2[3] < 1.0f || in.r2[3] > 2.0f || in.r1[3] > 3.0f) continue;
    float start = in.r0[3] - in.ih[0];
    if (std::fabs(start - (face - 0.15f)) < 1e-3f) proud++;
    if (std::fabs(start - (face + 0.02f)) < 1e-3f) short_of++;
  }
  EXPECT_GT(proud, 0);
  EXPECT_GT(short_of, 0);
  float dx = 0.0f, dz = 0.0f;
  scene_wall_light_offset(3, 1, &dx, &dz);
  EXPECT_FLOAT_EQ(dz, scene_wall_offset(scene_struct.side[0][at(3, 1)]));
  EXPECT_FLOAT_EQ(dx, 0.0f);
  scene_wall_light_offset(3, 2, &dx, &dz);
  EXPECT_FLOAT_EQ(dx + dz, 0.0f);
}

TEST(MapStruct, PlatformsHaveAHatchOnlyFromFourByFour) {
  for (int size = 3; size <= 4; size++) {
    draw({});
    bmap_elev_count = 1;
    LevelRegion& r = bmap_regions[1];
    r = LevelRegion{2, 2, (int8_t)(2 + size - 1), (int8_t)(2 + size - 1), 2, (int8_t)(2 + size), 2,
                    (int8_t)(2 + size - 1), 0, 1, 1, 11};
    for (int y = 2; y < 2 + size; y++) {
      for (int x = 2; x < 2 + size; x++) battle_grid.level[at(x, y)] = 1;
    }
    battle_grid.ramp[at(2, 2 + size)] = 1;
    int32_t n = draw_structures();
    int hatches = 0, parapets = 0;
    for (int32_t i = 0; i < n; i++) {
      const Instance& in = mdl_instances[i];
      if (in.ic[0] == 0.22f && in.ic[1] == 0.21f && in.ic[2] == 0.2f) hatches++;
      if (in.ic[3] == 11.0f && std::fabs(in.ih[1] - 0.25f) < 1e-4f) parapets++;
    }
    EXPECT_EQ(hatches, size == 4 ? 1 : 0) << size;
    // Four sides; the ramp side keeps the part beside the opening that is long enough.
    EXPECT_EQ(parapets, 4) << size;
    // A raised cell without a ramp draws no stairs; the ramp cell does.
    mdl_begin_frame();
    scene_cell_draw(3, 3);
    EXPECT_EQ(mdl_instance_count, 0);
    scene_cell_draw(2, 2 + size);
    EXPECT_GT(mdl_instance_count, 6);
  }
}
