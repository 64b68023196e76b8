// Battle set-up: the rules gate, the squad's line-up, the budget table and the same battle
// from the same random state.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/loot.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "mapgen_support.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "ui/notify.h"

static void fresh_campaign(int level) {
  ASSERT_TRUE(mapgen_load_content_rules());
  wmode = 0;
  base_campaign_level = level;
  squad_count = 4;
  unit_recruit_counter = 0;
  for (int i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_selected[i] = 1;
  }
  game_state = MENU;
  rng_state = 0xC0FFEE1u;
}

TEST(BattleSetup, NoBattleStartsWithoutTheThreeRuleBlocks) {
  for (int missing : {303, 544, 607}) {
    fresh_campaign(1);
    data_rules[missing] = 0;
    battle_unit_count = 0;
    uint32_t rs = rng_state;
    battle_begin();
    EXPECT_EQ(game_state, (uint32_t)MENU) << missing;
    EXPECT_EQ(battle_unit_count, 0) << missing;
    EXPECT_EQ(rng_state, rs) << missing;
    EXPECT_EQ(ui_banner_text, data_text + 13633) << missing;
  }
  // The shipped rules carry all three.
  fresh_campaign(1);
  battle_begin();
  EXPECT_EQ(game_state, (uint32_t)PLAY);
  EXPECT_EQ(battle_squad_count, 4);
  EXPECT_GT(battle_unit_count, 4);
}

TEST(BattleSetup, TheSquadLinesUpInRowOne) {
  fresh_campaign(1);
  battle_begin();
  const int columns[4] = {10, 12, 13, 15};
  for (int i = 0; i < 4; i++) {
    const Unit* u = &battle_units[i];
    EXPECT_EQ(u->side, 0);
    EXPECT_EQ(u->cell_x, columns[i]);
    EXPECT_EQ(u->cell_y, 1);
    EXPECT_EQ(u->hp, u->max_hp);
    EXPECT_EQ(u->ammo, unit_item_magazine(u->weapon));
    EXPECT_EQ(u->grenades, 1);
  }
  for (int i = 4; i < battle_unit_count; i++) {
    EXPECT_NE(battle_units[i].side, 0);
    EXPECT_GE(battle_units[i].cell_y, 13);
  }
  EXPECT_GE(battle_loot_count, 3);
  EXPECT_LE(battle_loot_count, 5);
}

// The escorted person of objective 7 is named by the campaign's own levels; contracts, world
// battles and the levels from 18 on escort the plain scientist.
TEST(BattleSetup, TheVipIsNamedByTheLevelOrTheContract) {
  struct Case {
    int level, world, offer;
    int text;
  } cases[] = {{4, 0, 0, 12979}, {3, 0, 0, 12991}, {17, 0, 0, 12991}, {18, 0, 0, 103}, {4, 0, 1, 103}, {4, 1, 0, 103}};
  for (const Case& c : cases) {
    fresh_campaign(c.level);
    wmode = c.world;
    base_offer_chosen = c.offer;
    EXPECT_EQ(battle_vip_name(), data_text + c.text) << "level " << c.level << " world " << c.world << " offer " << c.offer;
  }
  base_offer_chosen = 0;
  wmode = 0;
  // Offline map kind 19 is never the world's forest road.
  EXPECT_EQ(battle_map_kind19_world(), 0);
}

// A unit left picked in the last battle's deployment is not picked in the next one.
TEST(BattleSetup, NoSquadUnitStaysPickedForTheDeployment) {
  fresh_campaign(1);
  battle_deploy_pick = 2;
  battle_begin();
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  EXPECT_EQ(battle_deploy_pick, -1);
}

TEST(BattleSetup, TheEnemyBudget) {
  struct Case {
    int level, squad, obj, budget, cap, alerted;
  } cases[] = {
      {1, 4, 0, 9, 5, 0},    // (0 + 4) x (22 / 10 + 21) = 92
      {1, 4, 3, 6, 5, 1},    // 92 / 20 + 2
      {1, 4, 6, 6, 5, 1},
      {1, 4, 4, 4, 5, 0},    // halved for the boss
      {1, 4, 7, 6, 5, 0},    // three quarters
      {9, 5, 1, 32, 9, 0},   // Z = 3 + 1 = 4: 8 x (19 + 21) = 320; cap min(10 + 2, 4 + 5)
  };
  for (const Case& c : cases) {
    int budget, cap, alerted;
    battle_enemy_budget(c.level, c.squad, c.obj, &budget, &cap, &alerted);
    EXPECT_EQ(budget, c.budget) << c.level << " " << c.obj;
    EXPECT_EQ(cap, c.cap) << c.level << " " << c.obj;
    EXPECT_EQ(alerted, c.alerted) << c.level << " " << c.obj;
  }
}

TEST(BattleSetup, TheSameRandomStateGivesTheSameBattle) {
  uint8_t units[2][sizeof battle_units];
  uint8_t grid[2][sizeof battle_grid];
  for (int round = 0; round < 2; round++) {
    fresh_campaign(7);
    battle_begin();
    std::memcpy(units[round], battle_units, sizeof battle_units);
    std::memcpy(grid[round], &battle_grid, sizeof battle_grid);
  }
  EXPECT_EQ(std::memcmp(units[0], units[1], sizeof units[0]), 0);
  EXPECT_EQ(std::memcmp(grid[0], grid[1], sizeof grid[0]), 0);
}

TEST(BattleSetup, ThePilotOfLevelThreeWaitsInsideTheCraftAndTheEscortOfLaterLevelsOnTheEdge) {
  fresh_campaign(3);  // objective 6: hold out until the craft takes the pilot away
  battle_begin();
  ASSERT_EQ(battle_obj, 6);
  ASSERT_GE(battle_vip_unit, 0);
  const Unit* pilot = &battle_units[battle_vip_unit];
  EXPECT_EQ(pilot->kind, 17);
  EXPECT_EQ(pilot->cell_x, 10);
  EXPECT_EQ(pilot->cell_y, 0);
  EXPECT_FLOAT_EQ(pilot->pos_x, 10.5f);
  EXPECT_FLOAT_EQ(pilot->pos_z, -0.9f) << "inside the craft beyond the near edge";
  fresh_campaign(15);  // objective 7: the escort stands on its cell
  battle_begin();
  ASSERT_EQ(battle_obj, 7);
  ASSERT_GE(battle_vip_unit, 0);
  EXPECT_EQ(battle_units[battle_vip_unit].kind, 8);
  EXPECT_FLOAT_EQ(battle_units[battle_vip_unit].pos_z, 0.5f);
}

TEST(BattleSetup, GivenEnemiesComeFromTheOpposingSquadAndTheGarrisonWithoutABudget) {
  fresh_campaign(5);
  battle_special_mode = 1;
  const uint8_t members[3][4] = {{2, 3, 2, 0}, {9, 1, 99, 0}, {0, 20, 1, 0}};  // kind 9 is no person
  std::memset(battle_enemy_squad, 0, sizeof battle_enemy_squad);
  for (int i = 0; i < 3; i++) std::memcpy(battle_enemy_squad + 4 * i, members[i], 4);
  battle_enemy_squad[28] = 3;
  battle_garrison = 2;
  battle_begin();
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  int squad = 0, garrison = 0, other = 0;
  for (int i = battle_squad_count; i < battle_unit_count; i++) {
    const Unit* u = &battle_units[i];
    if (u->look == 70) {
      squad++;
      EXPECT_TRUE(unit_kind_is_soldier(u->kind));
      EXPECT_EQ(u->overwatch, 1);
      EXPECT_EQ(u->alerted, 1);
      EXPECT_EQ(u->level, 0);
      EXPECT_GE(u->cell_y, 16);
    } else if (u->look == 71) {
      garrison++;
      EXPECT_EQ(u->kind, 5);
    } else {
      other++;
    }
  }
  EXPECT_EQ(squad, 3);
  EXPECT_EQ(battle_units[battle_squad_count + 1].kind, 1);    // not a person: kind 1
  EXPECT_EQ(battle_units[battle_squad_count + 1].weapon, 1);  // not an item: item 1
  EXPECT_EQ(garrison, 2);
  EXPECT_EQ(other, 0);  // no budget
  EXPECT_EQ(battle_machine_mix, 0);
}

TEST(BattleSetup, TheArenaScorePointBlocksItsCell) {
  fresh_campaign(1);
  battle_begin();  // a map and the squad's reach to place the point on
  rng_state = 77;
  bmap_reach_map(&battle_units[0], 900);
  battle_place_score_point();
  ASSERT_EQ(battle_score_mode, 1);
  EXPECT_EQ(battle_grid.object[battle_score_y * BATTLE_GRID + battle_score_x], 40);
  EXPECT_GE(battle_score_y, 15);
  EXPECT_LE(battle_score_y, 18);
  EXPECT_EQ(battle_score_target, 8);
}
