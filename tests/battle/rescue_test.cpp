// The person freed or rescued in a battle: the escort of objective 2 and the recruit of a rescue
// contract become the VIP that the result check and the squad's auto-play follow; a recruit is
// built from a recruit record with the name slot of its kind, and joins the roster under that
// name when the battle is won, still so after the campaign is loaded again.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/orders.h"
#include "battle/result.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "campaign_battle.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "mapgen_support.h"
#include "platform/plat.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "support/temp_dir.h"

namespace {

// A battle at the campaign level: the level's own (recruit 0 and objective -1) or a contract of
// the objective offering a recruit of that kind.
bool start(int level, int obj, int recruit) {
  CampaignOffer offer{obj < 0 ? 0 : obj, 6, 0, 0, recruit};
  return campaign_battle_start(level, obj < 0 ? nullptr : &offer, 0xBEEF0001u);
}

// Soldier 0 steps next to point p and acts on it.
void free_at(int p) {
  Unit* s = &battle_units[0];
  s->cell_x = s->dest_x = battle_points[p].cell_x;
  s->cell_y = s->dest_y = battle_points[p].cell_y - 1;
  s->ap = 2;
  battle_point_action(0);
}

int goal(int slot, int* x, int* y) { return ai_objective_cell(slot, x, y); }

}  // namespace

TEST(Rescue, TheFreedEscortOfLevelFourIsTheVipAndTheSquadPlaysItHome) {
  ASSERT_TRUE(start(4, -1, 0));
  ASSERT_EQ(battle_obj, 2);
  ASSERT_EQ(battle_point_count, 1);
  int x, y;
  // Before the person is free, everyone goes for the cell that holds it.
  EXPECT_EQ(ai_must_exit(1), 1);
  ASSERT_EQ(goal(1, &x, &y), 1);
  EXPECT_EQ(x, battle_points[0].cell_x);
  EXPECT_EQ(y, battle_points[0].cell_y);
  int count = battle_unit_count;
  free_at(0);
  ASSERT_EQ(battle_unit_count, count + 1);
  ASSERT_EQ(battle_vip_unit, count) << "the freed person is the VIP";
  const Unit* v = &battle_units[battle_vip_unit];
  EXPECT_EQ(v->kind, 8);
  EXPECT_EQ(v->side, 0);
  EXPECT_EQ(v->cell_x, battle_points[0].cell_x);
  EXPECT_EQ(v->cell_y, battle_points[0].cell_y);
  EXPECT_NE(v->name, data_unit_types[8].name) << "the escort has a person's name";
  // The escort heads for the near exit row; the soldiers cover it from row 4.
  EXPECT_EQ(ai_must_exit(battle_vip_unit), 1);
  EXPECT_EQ(ai_must_exit(1), 0);
  ASSERT_EQ(goal(battle_vip_unit, &x, &y), 1);
  EXPECT_EQ(y, 1);
  ASSERT_EQ(goal(1, &x, &y), 1);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(battle_check_result(), 0);
  battle_units[battle_vip_unit].cell_y = 1;
  EXPECT_EQ(battle_check_result(), 1) << "home in row 1";
  battle_units[battle_vip_unit].cell_y = 0;
  EXPECT_EQ(battle_check_result(), 1) << "home in row 0";
}

TEST(Rescue, ARecruitIsBuiltFromARecruitRecordWithTheNameSlotOfItsKind) {
  struct Case {
    int obj, recruit, slot, charges;
  } cases[] = {{2, 18, 12, 2}, {2, 19, 13, 1}, {14, 20, 14, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recruit);
    ASSERT_TRUE(start(9, c.obj, c.recruit));
    int names = unit_recruit_counter;
    if (c.obj == 2) {
      ASSERT_EQ(battle_point_count, c.recruit == 19 ? 2 : 1);
      EXPECT_LT(battle_vip_unit, 0);
      if (c.recruit == 19) {
        free_at(0);  // the first cell opens the way: nobody comes out yet
        EXPECT_LT(battle_vip_unit, 0);
        free_at(1);
      } else {
        free_at(0);
      }
    }
    ASSERT_GE(battle_vip_unit, 0);
    const Unit* v = &battle_units[battle_vip_unit];
    // What a recruit of the kind at level min(6, enemy level / 2) would be in battle.
    Unit rec;
    unit_init_recruit(&rec, c.recruit);
    unit_recruit_counter = names;
    rec.name_index = c.slot;
    rec.level = 2;  // enemy level 5 at campaign level 9
    battle_unit_stats(&rec);
    EXPECT_EQ(v->kind, c.recruit);
    EXPECT_EQ(v->side, 0);
    EXPECT_EQ(v->alive, 1);
    EXPECT_EQ(v->name_index, c.slot);
    EXPECT_EQ(v->name, squad_name_table[c.slot]);
    EXPECT_EQ(v->level, 2);
    EXPECT_EQ(v->weapon, c.recruit + 11);
    EXPECT_EQ(v->ammo, unit_item_magazine(v->weapon));
    EXPECT_EQ(v->accuracy, rec.accuracy);
    EXPECT_EQ(v->mobility, rec.mobility);
    EXPECT_EQ(v->max_hp, rec.max_hp + (c.obj == 14 ? 6 : 0)) << "objective 14 adds 6";
    EXPECT_EQ(v->hp, v->max_hp);
    EXPECT_EQ(v->grenades, 1);
    EXPECT_EQ(v->charges, c.charges);
    EXPECT_EQ(v->ap, 2);
    EXPECT_EQ(unit_recruit_counter, names) << "no recruit name is used up";
    // The rescued recruit is a person: it makes for (12, 0), the squad covers it from row 4.
    if (c.obj == 2) {
      int x, y;
      ASSERT_EQ(goal(battle_vip_unit, &x, &y), 1);
      EXPECT_EQ(x, 12);
      EXPECT_EQ(y, 0);
      ASSERT_EQ(goal(3, &x, &y), 1);
      EXPECT_EQ(x, 16);
      EXPECT_EQ(y, 4);
    }
  }
}

TEST(Rescue, TheRecruitJoinsAWonBattleAndKeepsItsRecordAndNameAfterLoading) {
  TempDir dir;
  plat_test_set_exe_path(dir.file("dunvarrowick").c_str());  // the base saves the campaign there
  ASSERT_TRUE(start(9, 2, 18));
  free_at(0);
  ASSERT_GE(battle_vip_unit, 0);
  Unit* v = &battle_units[battle_vip_unit];
  v->cell_x = v->dest_x = 12;
  v->cell_y = v->dest_y = 1;
  for (int f = 0; f < 200 && game_state == PLAY; f++) app_update(1.0f / 30.0f);
  ASSERT_EQ(game_state, (uint32_t)WIN);
  battle_finish(1);
  ASSERT_EQ(game_state, (uint32_t)BASE);
  ASSERT_EQ(squad_count, 5);
  Unit joined = squad_roster[4];
  EXPECT_EQ(joined.kind, 18);
  EXPECT_EQ(joined.name_index, 12);
  EXPECT_EQ(joined.name, squad_name_table[12]);
  EXPECT_EQ(joined.level, 2);
  EXPECT_EQ(joined.weapon, 29);
  EXPECT_EQ(squad_selected[4], 0) << "four are already selected, as many as upgrade 0 at level 0 allows";
  // Continue: the saved campaign comes back with the same member under the same name.
  std::memset(squad_roster, 0, sizeof squad_roster);
  squad_count = 0;
  ASSERT_EQ(squad_load_save(1), 1);
  ASSERT_EQ(squad_count, 5);
  EXPECT_EQ(squad_roster[4].kind, 18);
  EXPECT_EQ(squad_roster[4].name_index, 12);
  EXPECT_EQ(squad_roster[4].name, squad_name_table[12]);
  EXPECT_EQ(squad_roster[4].level, 2);
  EXPECT_EQ(squad_roster[4].weapon, 29);
  plat_test_set_exe_path(nullptr);
}
