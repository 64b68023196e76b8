// The battle grid: reach with its step costs, paths, the line walk, leaning out, cover, the
// vision cone and the raised regions.
#include <gtest/gtest.h>

#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "core/math.h"

static int cost_at(int x, int y) { return bmap_reach_cost[y * BATTLE_GRID + x]; }

TEST(Reach, DiagonalCostsThreeAndMayNotCutABlockedCorner) {
  battle_rules_defaults();
  battle_map_draw({
      "..........",
      "..........",
      "......#...",  // (6, 2) blocks the corner between (5, 2) and (6, 3)
      "..........",
  });
  Unit* u = battle_put_unit(0, 0, 5, 2);
  bmap_reach_map(u, 100);
  EXPECT_EQ(cost_at(5, 2), 0);
  EXPECT_EQ(cost_at(4, 2), 2);  // straight
  EXPECT_EQ(cost_at(4, 3), 3);  // one diagonal beats two straight steps (4)
  EXPECT_EQ(cost_at(3, 2), 4);
  EXPECT_EQ(cost_at(6, 2), BMAP_UNREACHED);  // the wall itself
  // (6, 3) is free, but the diagonal from (5, 2) cuts past the wall: it goes round in two
  // straight steps; (6, 1) likewise.
  EXPECT_EQ(cost_at(6, 3), 4);
  EXPECT_EQ(cost_at(6, 1), 4);
  EXPECT_EQ(cost_at(5, 3), 2);  // the straight step beside the wall is allowed
}

TEST(Reach, BudgetUnitsAndWaterLimitIt) {
  battle_rules_defaults();
  battle_map_draw({
      "........",
      "...~....",
      "........",
  });
  Unit* u = battle_put_unit(0, 0, 3, 2);
  battle_put_unit(5, 1, 5, 2);             // a machine standing on (5, 2)
  Unit* walker = battle_put_unit(5, 1, 0, 0);
  walker->dest_x = 1;                       // walking to (1, 2)
  walker->dest_y = 2;
  bmap_reach_map(u, 6);
  EXPECT_EQ(cost_at(3, 1), BMAP_UNREACHED);  // deep water cannot be walked on
  EXPECT_EQ(cost_at(5, 2), BMAP_UNREACHED);  // taken by a unit
  EXPECT_EQ(cost_at(1, 2), BMAP_UNREACHED);  // another unit's destination
  EXPECT_EQ(cost_at(3, 5), 6);
  EXPECT_EQ(cost_at(3, 6), BMAP_UNREACHED);  // 8 is over the budget
  // The far corner of an open map: 21 diagonals and 4 straight steps.
  battle_map_draw({});
  u = battle_put_unit(0, 0, 0, 0);
  bmap_reach_map(u, 900);
  EXPECT_EQ(cost_at(25, 25), 75);
  EXPECT_EQ(cost_at(25, 21), 21 * 3 + 4 * 2);
}

TEST(Path, WalkingOrderCutsAfterTheFirstStepsAndZones) {
  battle_rules_defaults();
  battle_map_draw({});
  Unit* u = battle_put_unit(0, 0, 2, 2);
  bmap_reach_map(u, 20);
  int out[BMAP_PATH_MAX];
  int n = bmap_path(2, 7, out, BMAP_PATH_MAX);
  ASSERT_EQ(n, 5);
  for (int k = 0; k < 5; k++) EXPECT_EQ(out[k], (3 + k) * BATTLE_GRID + 2) << k;  // first step first
  n = bmap_path(2, 7, out, 2);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(out[0], 3 * BATTLE_GRID + 2);  // the first two steps, not the last two
  EXPECT_EQ(out[1], 4 * BATTLE_GRID + 2);
  EXPECT_EQ(bmap_path(2, 2, out, 10), 0);   // the origin itself
  EXPECT_EQ(bmap_path(20, 20, out, 10), 0); // not reached
  EXPECT_EQ(bmap_path(-1, 3, out, 10), 0);
  EXPECT_EQ(bmap_move_zone(2, 5, 6), 1);    // cost 6
  EXPECT_EQ(bmap_move_zone(2, 6, 6), 2);    // cost 8
  EXPECT_EQ(bmap_move_zone(20, 20, 6), 0);
  EXPECT_EQ(bmap_move_zone(2, 2, 6), 0);
}

TEST(Line, ACornerBlocksOnlyWhenBothSideCellsBlock) {
  battle_rules_defaults();
  battle_map_draw({
      ".#..",
      "....",
      "....",
  });
  // (0, 0) -> (2, 2) passes the corners (1, 1) and (2, 2) exactly.
  EXPECT_TRUE(bmap_line_clear(0, 0, 2, 2, 0));  // only (1, 0) of the first corner blocks
  battle_map_draw({
      ".#..",
      "#...",
      "....",
  });
  EXPECT_FALSE(bmap_line_clear(0, 0, 2, 2, 0));
  EXPECT_FALSE(bmap_line_clear(2, 2, 0, 0, 0));
  // A line through a blocking cell, and ends outside the map or on a wall.
  battle_map_draw({
      "......",
      "..#...",
      "......",
  });
  EXPECT_FALSE(bmap_line_clear(0, 1, 5, 1, 0));
  EXPECT_TRUE(bmap_line_clear(0, 0, 5, 0, 0));
  EXPECT_FALSE(bmap_line_clear(0, 0, 26, 0, 0));
  EXPECT_FALSE(bmap_line_clear(0, 0, 2, 1, 0));
}

TEST(Line, FireModeShootsPastTreesButNotSolidWalls) {
  battle_rules_defaults();
  battle_map_draw({
      "..T...",
      "......",
      "..#...",
      "......",
      "..~...",
  });
  EXPECT_FALSE(bmap_line_clear(0, 0, 4, 0, 0));  // a tree blocks sight
  EXPECT_TRUE(bmap_line_clear(0, 0, 4, 0, 1));   // but not a shot
  EXPECT_FALSE(bmap_line_clear(0, 2, 4, 2, 1));  // a building wall blocks both
  EXPECT_TRUE(bmap_line_clear(0, 4, 4, 4, 0));   // deep water is open
  EXPECT_EQ(bmap_cell_kind(2, 4), 0);
  EXPECT_FALSE(bmap_cell_free(2, 4));            // and cannot be stood on
}

TEST(Sight, LeaningOutPastAWall) {
  battle_rules_defaults();
  battle_map_draw({
      "..........",
      "..........",
      "..........",
      "..........",
      "..........",
      "..........",
      ".....#....",  // the wall in front of the viewer at (5, 5)
  });
  int lean[6];
  ASSERT_EQ(bmap_lean_cells(5, 5, 5, 12, lean), 3);
  EXPECT_EQ(lean[0], 5);
  EXPECT_EQ(lean[2], 4);  // -1 first
  EXPECT_EQ(lean[3], 5);
  EXPECT_EQ(lean[4], 6);
  EXPECT_FALSE(bmap_line_clear(5, 5, 5, 12, 0));
  EXPECT_TRUE(bmap_sight_line(5, 5, 5, 12));        // seen by leaning out
  EXPECT_TRUE(bmap_fire_line_clear(5, 5, 5, 12));   // and fired at from the lean-out
  EXPECT_FALSE(bmap_sight_line_range(5, 5, 5, 12, 6));  // beyond the range
  EXPECT_EQ(bmap_lean_cells(5, 5, 9, 5, lean), 1);  // no wall toward the target: no lean
  // A wall three cells wide leaves nowhere to lean out to.
  battle_map_draw({
      "", "", "", "", "", "",
      "....###...",
  });
  EXPECT_EQ(bmap_lean_cells(5, 5, 5, 12, lean), 1);
  EXPECT_FALSE(bmap_sight_line(5, 5, 5, 12));
}

TEST(Sight, ATargetBehindAWallIsSeenWhereItWouldLeanOut) {
  battle_rules_defaults();
  battle_map_draw({
      "", "", "", "", "", "", "", "", "",
      ".....#....",  // the wall in front of the target at (5, 10)
  });
  // The shooter at (5, 3) has no line past the wall; the target leans out to (4, 10) or
  // (6, 10), which the shooter sees.
  EXPECT_FALSE(bmap_sight_line(5, 3, 5, 10));
  EXPECT_EQ(bmap_cover_from(5, 10, 5, 3), 2);
  EXPECT_TRUE(bmap_can_fire(5, 3, 5, 10));
  // High cover keeps a target out of reach beyond 75 % of the base range (9 cells).
  EXPECT_FALSE(bmap_can_fire(5, 0, 5, 10));
  // Two cells walled off from each other cannot trade fire; the open shooter can.
  EXPECT_TRUE(bmap_fire_blocked(5, 8, 5, 10));
  EXPECT_FALSE(bmap_fire_blocked(5, 3, 5, 10));
}

TEST(Cover, PercentByAngleBandAndClass) {
  battle_rules_defaults();
  battle_map_draw({
      "", "", "", "", "",
      "....o.....",  // a low wall at (4, 5), left of the cell (5, 5)
      ".....#....",  // a building wall at (5, 6), below it
  });
  struct Case {
    int sx, sy;
    int want, want_class;
  } cases[] = {
      {5, 12, 40, 2},   // straight in front of the wall: band 0
      {10, 10, 55, 2},  // 45 degrees: band 3
      {12, 6, 90, 2},   // almost alongside (82 degrees): band 7
      {0, 5, 70, 1},    // straight at the low wall
      {0, 10, 55, 2},   // 45 degrees to both: the wall's 55 beats the low wall's 78
      {5, 0, 100, 0},   // from behind: no cover
  };
  for (const Case& c : cases) {
    int cls = -1;
    EXPECT_EQ(bmap_cover_percent(c.sx, c.sy, 5, 5, &cls), c.want) << c.sx << "," << c.sy;
    EXPECT_EQ(cls, c.want_class) << c.sx << "," << c.sy;
    EXPECT_EQ(bmap_cover_value(c.sx, c.sy, 5, 5), c.want_class);
  }
  EXPECT_EQ(bmap_cover_from(5, 5, 5, 12), 2);
  EXPECT_EQ(bmap_cover_from(5, 5, 0, 5), 1);
  EXPECT_EQ(bmap_cover_from(5, 5, 12, 5), 0);
  EXPECT_EQ(bmap_cell_best_cover(5, 5), 2);
  EXPECT_EQ(bmap_cell_best_cover(9, 9), 0);
}

TEST(Sight, VisionConeBeamAndNearRadius) {
  battle_rules_defaults();
  battle_map_draw({});
  Unit* u = battle_put_unit(5, 1, 5, 5, 0.0f);  // a machine facing +y
  struct Case {
    int x, y;
    bool seen;
  } cases[] = {
      {5, 17, true},    // in the beam at full range 12
      {5, 18, false},   // past the range
      {5, 2, true},     // behind it but within the near radius 3
      {5, 1, false},    // behind it, farther
      {10, 5, true},    // sideways: range 12 - 4 x pi/2 = 5.7 cells
      {12, 5, false},
      {6, 16, true},    // one cell off the axis still lies in the 1.5-wide beam
  };
  for (const Case& c : cases) EXPECT_EQ(unit_can_see_cell(u, c.x, c.y) != 0, c.seen) << c.x << "," << c.y;
  // Turned toward +x the same cells change.
  u->facing_target = MATH_HALF_PI;
  EXPECT_TRUE(unit_can_see_cell(u, 17, 5));
  EXPECT_FALSE(unit_can_see_cell(u, 5, 17));
  // Landing machines of a world battle of condition 1 see only 4 cells in the first turns.
  battle_world_condition = 1;
  battle_turn = 2;
  EXPECT_TRUE(unit_can_see_cell(u, 9, 5));
  EXPECT_FALSE(unit_can_see_cell(u, 10, 5));
  battle_turn = 3;
  EXPECT_TRUE(unit_can_see_cell(u, 10, 5));
}

TEST(Sight, VisionRangeReductionFloorsAtFive) {
  battle_rules_defaults();
  battle_map_draw({});
  EXPECT_EQ(unit_vision_range(3, 3), 12);
  bmap_vision_reduction = 4;
  EXPECT_EQ(unit_vision_range(3, 3), 8);
  bmap_vision_reduction = 10;
  EXPECT_EQ(unit_vision_range(3, 3), 5);
}

// A platform over cells (10..12, 10..12) reached by the ramp cell (11, 9) below its edge (11, 10).
static void draw_platform() {
  battle_map_draw({});
  bmap_elev_count = 1;
  LevelRegion& r = bmap_regions[1];
  r.x0 = 10, r.y0 = 10, r.x1 = 12, r.y1 = 12;
  r.ramp_x = 11, r.ramp_y = 9, r.edge_x = 11, r.edge_y = 10;
  r.dx = 0, r.dy = -1;
  r.rim = 1;
  for (int y = 10; y <= 12; y++)
    for (int x = 10; x <= 12; x++) battle_grid.level[y * BATTLE_GRID + x] = 1;
  battle_grid.ramp[9 * BATTLE_GRID + 11] = 1;
}

TEST(Levels, StepCostsOnAndOffAPlatform) {
  battle_rules_defaults();
  draw_platform();
  Unit soldier = {};
  soldier.kind = 0;
  Unit boss = {};
  boss.kind = 9;
  struct Case {
    const Unit* u;
    int fx, fy, tx, ty, dir;
    int want;
  } cases[] = {
      {&soldier, 11, 9, 11, 10, 2, 2},    // up the ramp: the climbing cost
      {&boss, 11, 9, 11, 10, 2, -1},      // too big for platforms
      {&soldier, 10, 9, 10, 10, 2, -1},   // up the side, not the ramp
      {&soldier, 11, 8, 11, 9, 2, 0},     // onto the ramp from the side away from the platform
      {&soldier, 10, 9, 11, 9, 0, -1},    // onto the ramp from beside it
      {&soldier, 11, 9, 10, 9, 1, -1},    // off the ramp sideways
      {&soldier, 11, 9, 11, 8, 3, 0},     // off the ramp away from the platform
      {&soldier, 11, 10, 11, 9, 3, 0},    // down the ramp
      {&soldier, 10, 10, 9, 10, 1, 2},    // dropping off the edge
      {&soldier, 10, 10, 9, 9, 7, -1},    // not diagonally
      {&soldier, 10, 10, 11, 11, 4, 0},   // across the top
      {&soldier, 9, 9, 10, 8, 5, 0},      // on the ground away from the platform
      {&soldier, 9, 10, 10, 9, 5, -1},    // ground diagonal past the platform's corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bmap_step_cost(c.u, c.fx, c.fy, c.tx, c.ty, c.dir), c.want)
        << c.fx << "," << c.fy << " -> " << c.tx << "," << c.ty;
  }
  // Looking off the platform over its rim is low cover; looking up at it a wall, except for
  // a viewer up there.
  EXPECT_EQ(bmap_edge(10, 10, 9, 10), 1);
  EXPECT_EQ(bmap_edge(9, 10, 10, 10), 2);
  EXPECT_EQ(bmap_edge_ex(9, 10, 10, 10, 11, 11), 0);
  EXPECT_EQ(bmap_edge(11, 9, 11, 10), 0);  // from the ramp
  // A walk up the ramp pays the climbing cost once.
  Unit* u = battle_put_unit(0, 0, 11, 7);
  bmap_reach_map(u, 100);
  EXPECT_EQ(cost_at(11, 9), 4);
  EXPECT_EQ(cost_at(11, 10), 4 + 2 + 2);
  EXPECT_EQ(cost_at(10, 10), 4 + 2 + 2 + 2);  // on along the top; never up its side
  u->kind = 9;
  bmap_reach_map(u, 100);
  EXPECT_EQ(cost_at(11, 9), BMAP_UNREACHED);  // the boss fits neither ramp nor platform
  EXPECT_EQ(cost_at(11, 10), BMAP_UNREACHED);
}

// The AI's goal map holds the walk from each cell to the goal, as each cell's own reach map
// costs it: a drop off the platform's side lands below the goal in one step, but the walk back
// up goes round by the ramp.
TEST(Levels, TheGoalMapCostsTheWalkToTheGoalNotFromIt) {
  battle_rules_defaults();
  draw_platform();
  Unit* u = battle_put_unit(0, 0, 12, 10);
  static uint16_t goal[BATTLE_CELLS];
  ai_goal_map((int32_t)(u - battle_units), 10, 12, goal);
  EXPECT_EQ(u->cell_x, 12);
  EXPECT_EQ(u->cell_y, 10);
  const int cells[][2] = {{10, 12}, {12, 10}, {9, 12}, {10, 13}, {11, 9}, {11, 7}, {14, 14}};
  for (const auto& c : cells) {
    u->cell_x = u->dest_x = c[0];
    u->cell_y = u->dest_y = c[1];
    bmap_reach_map(u, 900);
    EXPECT_EQ(goal[c[1] * BATTLE_GRID + c[0]], cost_at(10, 12)) << "from " << c[0] << "," << c[1];
  }
  EXPECT_GT(goal[12 * BATTLE_GRID + 9], goal[9 * BATTLE_GRID + 11]);  // below the side is farther than the ramp
}

TEST(Points, BlastLineCellsLieAcrossTheShot) {
  int out[6];
  bmap_fire_line_cells(5, 5, 10, 5, out);  // along +x
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(out[2], 10);
  EXPECT_EQ(out[3], 6);
  EXPECT_EQ(out[4], 10);
  EXPECT_EQ(out[5], 4);
  bmap_fire_line_cells(5, 5, 8, 8, out);  // diagonal (1, 1)
  EXPECT_EQ(out[2], 7);
  EXPECT_EQ(out[3], 9);
  EXPECT_EQ(out[4], 9);
  EXPECT_EQ(out[5], 7);
  bmap_fire_line_cells(5, 5, 9, 7, out);  // the diagonal (cos^2 0.9) beats +x (0.8)
  EXPECT_EQ(out[2], 8);
  EXPECT_EQ(out[3], 8);
}

TEST(Cells, WallPiecesGrovesAndBounds) {
  battle_map_draw({
      "##..T.T",
      ".......",
  });
  battle_grid.zone[1 * BATTLE_GRID + 5] = 1;
  EXPECT_TRUE(bmap_is_solid_wall(0, 0));
  EXPECT_TRUE(bmap_is_building_wall(1, 0));
  EXPECT_FALSE(bmap_is_wall_piece(4, 0));  // a tree
  EXPECT_TRUE(bmap_in_grove(5, 1));
  EXPECT_FALSE(bmap_in_grove(5, 0));       // not grass
  EXPECT_FALSE(bmap_in_bounds(26, 0));
  EXPECT_EQ(bmap_cell_kind(-1, 0), 0);
  EXPECT_EQ(bmap_level(3, 3), 0);
  EXPECT_TRUE(bmap_adjacent(1, 1, 2, 2));
  EXPECT_FALSE(bmap_adjacent(1, 1, 1, 1));
  bmap_set_cell(30, 30, 2, 11);  // ignored outside
  EXPECT_TRUE(bmap_cell_open(3, 1));
}
