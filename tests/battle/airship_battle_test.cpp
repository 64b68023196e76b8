// The battle map of an airship battle: the enemy airship's deck at the far edge, where every
// patrol group of its crew keeps, and the crashed airship at the near edge with its pose.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle_map.h"
#include "aircombat/aircombat.h"
#include "render/camera.h"
#include "scene/intro.h"
#include "scene/ship_model.h"
#include "world/encounter.h"

namespace {

struct AirshipBattleMap : ::testing::Test {
  void SetUp() override {
    battle_map_clear();
    ai_reset();
    air_enc_extra_crew = 0;
    battle_flare = 0;
    battle_vip_unit = -1;
    battle_vip_rule = 0;
    battle_craft_mode = 0;
  }
  void TearDown() override {
    battle_map_clear();
    ai_reset();
    battle_flare = 0;
    battle_vip_unit = -1;
    battle_vip_rule = 0;
    battle_craft_mode = 0;
    world_deck_x = world_deck_y = -1;
  }
};

TEST_F(AirshipBattleMap, EveryPatrolGroupOfTheCrewKeepsToTheDeck) {
  struct Case {
    std::initializer_list<const char*> blocked;  // rows 23..25 of the map
    int deck_x, deck_y;
  } cases[] = {
      {{}, 12, 25},
      {{"", "", "...........##"}, 13, 25},
  };
  for (const Case& c : cases) {
    battle_map_clear();
    int y = 23;
    for (const char* row : c.blocked) {
      for (int x = 0; row[x]; x++)
        if (row[x] == '#') bmap_set_cell(x, y, 2, 11);
      y++;
    }
    ai_reset();
    world_place_ship_crew(false, 10);
    ASSERT_EQ(world_deck_x, c.deck_x);
    ASSERT_EQ(world_deck_y, c.deck_y);
    EXPECT_EQ(battle_flare_ship_type, 3);
    for (int g : {0, 4, 127}) {
      EXPECT_EQ(ai_group_set[g], 1) << g;
      EXPECT_EQ(ai_group_home_x[g], c.deck_x) << g;
      EXPECT_EQ(ai_group_target_x[g], c.deck_x) << g;
      EXPECT_EQ(ai_group_home_y[g], c.deck_y - 3) << g;
      EXPECT_EQ(ai_group_target_y[g], c.deck_y - 3) << g;
    }
  }
  // No free deck cell: nothing is placed and the groups find their own homes.
  battle_map_clear();
  ai_reset();
  world_deck_x = world_deck_y = -1;
  for (int y = 23; y < 26; y++)
    for (int x = 7; x <= 16; x++) bmap_set_cell(x, y, 2, 11);
  world_place_ship_crew(false, 10);
  EXPECT_EQ(world_deck_x, -1);
  EXPECT_EQ(ai_group_set[0], 0);
}

TEST_F(AirshipBattleMap, TheCrashedAirshipLiesBeyondTheNearEdgeAsTheBattlesWreck) {
  bmap_set_cell(12, 0, 2, 11);  // the first column is taken: the next one in the order
  for (int k = 0; k < 7; k++) cam_craft_pose[k] = 99.0f;
  ship_draw_scale = 0.5f;
  world_place_crashed_ship();
  ASSERT_EQ(battle_unit_count, 1);
  const Unit& ship = battle_units[0];
  EXPECT_EQ(ship.kind, 17);
  EXPECT_EQ(ship.cell_x * 100 + ship.cell_y, 1100);
  EXPECT_EQ(battle_vip_unit, 0);
  EXPECT_EQ(battle_vip_rule, 1);
  EXPECT_EQ(battle_craft_mode, 1);
  // Height, x, z, heading, the two tilts; the roll makes the model a wreck in the battle.
  const float pose[6] = {0.0f, 12.5f, -3.9f, 3.1415927f, -0.03f, 0.07f};
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(cam_craft_pose[k], pose[k]) << k;
  EXPECT_FLOAT_EQ(ship_draw_scale, 1.0f);

  // Once placed (a wreck stands, or the craft is shown), a second call places nothing.
  world_place_crashed_ship();
  EXPECT_EQ(battle_unit_count, 1);
}

}  // namespace
