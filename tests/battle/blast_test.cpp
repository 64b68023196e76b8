// Blasts drawn as ASCII maps: which cells and units a blast reaches and which walls drop a class.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "mapgen_support.h"

static int kind_at(int x, int y) { return battle_grid.kind[y * BATTLE_GRID + x]; }
static int code_at(int x, int y) { return battle_grid.object[y * BATTLE_GRID + x]; }

TEST(Blast, WallsDropAClassAtATimeAndWaterIsLeftAlone) {
  ASSERT_TRUE(mapgen_load_content_rules());
  ASSERT_EQ(duel_rules_load(), 1);
  // The blast lands on (10, 10).
  battle_map_draw({"", "", "", "", "", "", "", "", "",
                   ".........#T~",   // row 9: wall, tree, deep water
                   ".........o..#",  // row 10: low wall west of the centre, wall two cells east
                   "..........#."});  // row 11: wall below the centre
  game_state = PLAY;
  battle_blast(10, 10, -1);
  EXPECT_EQ(kind_at(9, 9), 1);   // the wall is a low obstacle now, rubble
  EXPECT_EQ(code_at(9, 9), 9);
  EXPECT_EQ(kind_at(10, 9), 1);  // the tree is a bush
  EXPECT_EQ(code_at(10, 9), 20);
  EXPECT_EQ(kind_at(11, 9), 1);  // deep water is exempt
  EXPECT_EQ(code_at(11, 9), BMAP_OBJ_DEEP_WATER);
  EXPECT_EQ(kind_at(9, 10), 0);  // the low wall is gone
  EXPECT_EQ(kind_at(12, 10), 2);  // two cells east: out of the 3 x 3
  EXPECT_EQ(kind_at(10, 11), 1);
  battle_blast(10, 10, -1);
  EXPECT_EQ(kind_at(9, 9), 0);  // the second blast clears the rubble
  EXPECT_EQ(kind_at(10, 11), 0);
}

TEST(Blast, ReachesTheFiveByFiveSquareWithoutItsCorners) {
  ASSERT_TRUE(mapgen_load_content_rules());
  ASSERT_EQ(duel_rules_load(), 1);
  battle_map_draw({});
  game_state = PLAY;
  struct Case {
    int dx, dy;
    bool hit;
  } cases[] = {{0, 0, true}, {1, 1, true}, {2, 1, true}, {-1, -2, true}, {2, 2, false}, {3, 0, false}, {0, -2, true}};
  for (const Case& c : cases) battle_put_unit(5, 1, 12 + c.dx, 12 + c.dy)->hp = 20;
  for (int i = 0; i < battle_unit_count; i++) battle_units[i].max_hp = 20;
  battle_blast(12, 12, -1);
  for (int i = 0; i < (int)(sizeof cases / sizeof cases[0]); i++) {
    EXPECT_EQ(battle_units[i].hp < 20, cases[i].hit) << cases[i].dx << "," << cases[i].dy;
  }
  EXPECT_EQ(battle_blast_point_on, 0);
}

TEST(Blast, KillingATransportKillsItsRiders) {
  ASSERT_TRUE(mapgen_load_content_rules());
  ASSERT_EQ(duel_rules_load(), 1);
  battle_map_draw({});
  game_state = PLAY;
  Unit* car = battle_put_unit(30, 1, 10, 15);
  Unit* gun = battle_put_unit(31, 1, 10, 14);
  Unit* shield = battle_put_unit(32, 1, 11, 15);
  Unit* other = battle_put_unit(5, 1, 3, 3);
  unit_carrier_link[0] = unit_carrier_link[1] = unit_carrier_link[2] = 1;
  car->hp = 1;
  battle_apply_damage(0, 99, 0, -1);
  EXPECT_EQ(car->alive, 0);
  EXPECT_EQ(gun->alive, 0);
  EXPECT_EQ(shield->alive, 0);
  EXPECT_EQ(other->alive, 1);
}
