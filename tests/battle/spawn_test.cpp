// Spawning into the 40 slots: slot reuse, level scaling, the trait and elite rolls, the hit
// point percent, deployables, recruits, and the loot a destroyed unit leaves.
#include <gtest/gtest.h>

#include "app/app_main.h"
#include "battle/abilities.h"
#include "battle/actions.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "core/rng.h"
#include "data/tables.h"
#include "squad/squad.h"

// Seeds the game generator so that its next draw satisfies the test.
static void seed_next_draw(bool (*ok)(float)) {
  for (uint32_t seed = 1; seed < 100000; seed++) {
    rng_state = seed;
    if (ok(rng_next())) {
      rng_state = seed;
      return;
    }
  }
  FAIL() << "no seed found";
}

static void world_level(int level) {
  wmode = 1;
  battle_world_level = level;
}

// The spawn cases switch duels, the machine mix and the hit point percent on and off: each starts
// from a campaign battle without them, whatever ran before it.
class Spawn : public ::testing::Test {
 protected:
  void SetUp() override {
    wmode = 0;
    battle_duel = 0;
    battle_machine_mix = 0;
    battle_enemy_hp_percent = 0;
    battle_squad_count = 0;
  }
};

static void fill_slots() {
  battle_map_draw({});
  for (int i = 0; i < BATTLE_UNIT_SLOTS; i++) ASSERT_NE(unit_spawn(5, i % 26, 5 + i / 26, 0, 0), nullptr);
  ASSERT_EQ(battle_unit_count, 40);
}

TEST_F(Spawn, TheFortyFirstNeedsAWreckOlderThanThreeSeconds) {
  world_level(1);
  fill_slots();
  battle_units[30].alive = 0;
  battle_units[30].dead_time = 2.5f;  // still falling
  battle_units[2].alive = 0;          // a squad slot's body
  battle_units[2].side = 0;
  battle_units[2].dead_time = 9.0f;
  battle_squad_count = 4;
  EXPECT_EQ(unit_spawn(5, 12, 12, 0, 0), nullptr);
  EXPECT_EQ(battle_unit_count, 40);
  // Two eligible wrecks: the later slot is taken.
  battle_units[30].dead_time = 3.5f;
  battle_units[35].alive = 0;
  battle_units[35].dead_time = 4.0f;
  Unit* u = unit_spawn(6, 12, 12, 0, 0);
  EXPECT_EQ(u, &battle_units[35]);
  EXPECT_EQ(unit_spawn(6, 13, 12, 0, 0), &battle_units[30]);
  EXPECT_EQ(unit_spawn(6, 14, 12, 0, 0), nullptr);
}

TEST_F(Spawn, AReusedSlotStartsClean) {
  world_level(1);
  fill_slots();
  Unit& old = battle_units[33];
  old.alive = 0;
  old.dead_time = 5.0f;
  old.burning = 3;
  old.stunned = 1;
  old.overwatch = 1;
  old.hunker = 1;
  old.kills = 2;
  old.hit_flash = 0.7f;
  unit_shred[33] = 2;
  unit_reveal_bits[33] = 3;
  unit_heard_bits[33] = 1;
  unit_turn_bits[33] = 2;
  unit_ambush_count[33] = 1;
  unit_seen_before[33] = 1;
  unit_trait[33] = 1;
  unit_modifiers[33][5] = 1234.0;
  battle_visibility[0][33] = 1;  // the squad had seen the wreck
  battle_visibility[33][0] = 2;
  unit_carrier_link[7] = 34;     // another unit rode on it
  ai_alarm_flag[33] = 1;
  ai_upkeep_stamp[33] = 12;
  battle_unit_flash[33] = 0.5f;
  // The wreck's status marks, its hack, barrage, hold-fire and lean, and the damage it had carried.
  struct Mark {
    const char* what;
    uint8_t* byte;
    uint8_t value;
  } marks[] = {
      {"damage over time", &unit_dot_mark[33], 0x23}, {"lost turn", &unit_lost_turn[33], 1},
      {"confusion", &unit_confused[33], 1},           {"suppression", &unit_suppressed[33], 1},
      {"suppression mark", &unit_suppress_state[33], 1}, {"blinding", &unit_blind_penalty[33], 20},
      {"blinding mark", &unit_blind_state[33], 1},    {"overheat", &unit_overheat[33], 2},
      {"shot counter", &unit_shot_counter[33], 3},    {"hack", &unit_hacked[33], 1},
      {"hack turns", &unit_hacked_turns[33], 2},      {"last stand", &unit_last_stand_used[33], 1},
      {"kill point", &unit_kill_ap_turn[33], 5},      {"hold fire", &unit_hold_fire[33], 1},
      {"lean x", (uint8_t*)&unit_lean_dx[33], 1},     {"lean y", (uint8_t*)&unit_lean_dy[33], 0xFF},
      {"barrage", &unit_barrage_announced[33], 1},
  };
  for (Mark& m : marks) *m.byte = m.value;
  unit_carry_int(33, 0, 0.75);  // three quarters of a point carried
  unit_fall_offset[33] = 0.4f;
  Unit* u = unit_spawn(4, 20, 20, 0, 1);
  ASSERT_EQ(u, &battle_units[33]);
  EXPECT_EQ(u->kind, 4);
  EXPECT_EQ(u->alive, 1);
  EXPECT_EQ(u->alerted, 1);
  EXPECT_EQ(u->burning, 0);
  EXPECT_EQ(u->stunned, 0);
  EXPECT_EQ(u->overwatch, 0);
  EXPECT_EQ(u->hunker, 0);
  EXPECT_EQ(u->kills, 0);
  EXPECT_FLOAT_EQ(u->dead_time, 0.0f);
  EXPECT_FLOAT_EQ(u->hit_flash, 0.0f);
  EXPECT_EQ(unit_shred[33], 0);
  EXPECT_EQ(unit_reveal_bits[33], 0);
  EXPECT_EQ(unit_heard_bits[33], 0);
  EXPECT_EQ(unit_turn_bits[33], 0);
  EXPECT_EQ(unit_ambush_count[33], 0);
  EXPECT_EQ(unit_seen_before[33], 0);
  EXPECT_EQ(unit_modifiers[33][5], 0.0);
  EXPECT_EQ(battle_visibility[0][33], 0);
  EXPECT_EQ(battle_visibility[33][0], 0);
  EXPECT_EQ(unit_carrier_link[7], 0);
  EXPECT_EQ(ai_alarm_flag[33], 0);
  EXPECT_EQ(ai_upkeep_stamp[33], -1);
  EXPECT_FLOAT_EQ(battle_unit_flash[33], 0.0f);
  for (const Mark& m : marks) EXPECT_EQ(*m.byte, 0) << m.what;
  EXPECT_EQ(unit_carry_int(33, 0, 0.5), 0) << "no carried damage";
  EXPECT_FLOAT_EQ(unit_fall_offset[33], 9.0f) << "no fall side chosen";
}

TEST_F(Spawn, HitPointsAndAccuracyByKindAndLevel) {
  battle_map_draw({});
  data_rules[1155] = 6;   // kind 28 from the rules
  data_rules[1156] = 76;
  data_rules[1180] = 0;   // trait 2 adds nothing
  data_rules[1179] = 0;   // trait 1 adds 1 to max_hp only
  struct Case {
    int kind, level;
    int hp, accuracy, mobility, weapon;
  } cases[] = {
      {5, 10, 7, 68, 12, 13},   // 4 + 9/3; 60 + 81/10
      {5, 1, 4, 60, 12, 13},
      {4, 20, 10, 92, 17, 12},  // the accuracy bonus stops at level 15: 80 + 126/10
      {9, 20, 34, 82, 8, 16},   // the boss keeps its table hit points
      {28, 4, 7, 78, 11, 14},   // 6 + 1; 76 + 27/10
      {7, 0, 10, 58, 9, 15},    // level 0: (0 - 1) / 3 truncates to 0; the accuracy bonus is -1 x 9 / 10 = 0
  };
  for (const Case& c : cases) {
    world_level(c.level);
    seed_next_draw([](float r) { return r > 0.9f; });  // no elite
    battle_unit_count = 0;
    // Tag 71 keeps the hit point step from copying a tougher trait's maximum into hp.
    Unit* u = unit_spawn(c.kind, 3, 3, 71, 0);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->level, 0) << c.kind;
    EXPECT_EQ(u->hp, c.hp) << c.kind << " at " << c.level;
    EXPECT_EQ(u->accuracy, c.accuracy) << c.kind << " at " << c.level;
    EXPECT_EQ(u->mobility, c.mobility) << c.kind;
    EXPECT_EQ(u->weapon, c.weapon) << c.kind;
    EXPECT_EQ(u->ammo, data_item_types[c.weapon].magazine) << c.kind;
    EXPECT_EQ(u->side, 1);
    EXPECT_EQ(u->item2, -1);
    EXPECT_EQ(u->name, data_unit_types[c.kind].name);
  }
  // Grenades from level 5 for the listed kinds.
  world_level(5);
  battle_unit_count = 0;
  EXPECT_EQ(unit_spawn(5, 3, 3, 0, 0)->grenades, 1);
  EXPECT_EQ(unit_spawn(6, 4, 3, 0, 0)->grenades, 0);
}

TEST_F(Spawn, TraitRollOfACellAndLevel) {
  battle_map_draw({});
  world_level(1);
  base_campaign_level = 0;
  battle_world_map = 0;
  data_rules[1180] = 6;
  seed_next_draw([](float r) { return r > 0.9f; });
  Unit* u = unit_spawn(5, 12, 20, 0, 0);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(unit_trait[0], 2);
  EXPECT_EQ(u->accuracy, 60 + 6);  // sharper
  // No roll for persons, the boss, the small machine, deployables, or in duels.
  battle_duel = 1;
  Unit* v = unit_spawn(5, 12, 20, 0, 0);
  EXPECT_EQ(unit_trait[unit_index_of(v)], 0);
}

TEST_F(Spawn, TheTougherTraitRaisesOnlyTheMaximum) {
  battle_map_draw({});
  world_level(1);
  data_rules[1179] = 25;
  // Find a cell whose roll gives trait 1 for kind 7 (10 hit points).
  for (int x = 0; x < 26; x++) {
    battle_unit_count = 0;
    seed_next_draw([](float r) { return r > 0.9f; });
    Unit* u = unit_spawn(7, x, 8, 71, 0);
    if (unit_trait[0] != 1) continue;
    EXPECT_EQ(u->max_hp, 12);  // + max(1, 10 x 25 / 100)
    EXPECT_EQ(u->hp, 10);
    return;
  }
  FAIL() << "no cell rolled trait 1";
}

TEST_F(Spawn, EliteChanceAndTheHitPointPercent) {
  battle_map_draw({});
  // At level 4 the chance is 0 whatever the draw.
  world_level(4);
  seed_next_draw([](float r) { return r < 0.01f; });
  EXPECT_EQ(unit_spawn(6, 3, 3, 0, 0)->level, 0);
  // Machine mix 5 makes it likely; an elite gets 8 accuracy and half again its hit points.
  battle_machine_mix = 5;
  data_rules[1180] = 0;
  data_rules[1179] = 0;
  seed_next_draw([](float r) { return r < 0.4f; });
  Unit* e = unit_spawn(16, 5, 3, 0, 0);  // 15 + 1 hit points, 62 + 2 accuracy
  int base = 16 + (unit_trait[1] == 1 ? 1 : 0);
  EXPECT_EQ(e->level, 1);
  EXPECT_EQ(e->max_hp, base + base / 2);
  EXPECT_EQ(e->hp, e->max_hp);
  EXPECT_EQ(e->accuracy, 64 + 8);
  // Never for the boss or the small machine.
  seed_next_draw([](float r) { return r < 0.01f; });
  EXPECT_EQ(unit_spawn(9, 7, 3, 0, 0)->level, 0);
  EXPECT_EQ(unit_spawn(13, 9, 3, 0, 0)->level, 0);
  battle_machine_mix = 0;
  // The battle's hit point percent never leaves a machine at 0; tag 71 is exempt.
  world_level(1);
  battle_enemy_hp_percent = -80;
  seed_next_draw([](float r) { return r > 0.9f; });
  EXPECT_EQ(unit_spawn(6, 11, 3, 0, 0)->hp, 1);  // 3 x 20 / 100 = 0 -> 1
  seed_next_draw([](float r) { return r > 0.9f; });
  EXPECT_EQ(unit_spawn(6, 13, 3, 71, 0)->hp, 3);
  battle_enemy_hp_percent = 50;
  seed_next_draw([](float r) { return r > 0.9f; });
  Unit* strong = unit_spawn(7, 15, 3, 0, 0);
  int strong_base = 10 + (unit_trait[unit_index_of(strong)] == 1 ? 1 : 0);
  EXPECT_EQ(strong->max_hp, strong_base * 150 / 100);
  EXPECT_EQ(strong->hp, strong->max_hp);
}

TEST_F(Spawn, ARaisedCellMovesATallMachineToTheFirstFreeGroundCell) {
  battle_map_draw({});
  data_rules[1197] = 200;
  // A platform over (4..6, 4..6); (3, 2) holds a unit.
  bmap_elev_count = 1;
  bmap_regions[1] = {4, 4, 6, 6, 5, 3, 5, 4, 0, -1, 0, 11};
  for (int y = 4; y <= 6; y++)
    for (int x = 4; x <= 6; x++) battle_grid.level[y * BATTLE_GRID + x] = 1;
  battle_grid.ramp[3 * BATTLE_GRID + 5] = 1;
  world_level(1);
  ASSERT_NE(unit_spawn(5, 3, 3, 0, 0), nullptr);  // (3, 3) taken: callers pick free cells
  EXPECT_EQ(battle_units[0].cell_x, 3);
  EXPECT_EQ(battle_units[0].cell_y, 3);
  // The boss does not fit up there: ring 1 of (5, 5) is all platform; ring 2 starts at the
  // taken (3, 3), then (4, 3).
  Unit* boss = unit_spawn(9, 5, 5, 0, 0);
  EXPECT_EQ(boss->cell_x, 4);
  EXPECT_EQ(boss->cell_y, 3);
  EXPECT_EQ(boss->dest_x, 4);
  EXPECT_EQ(boss->dest_y, 3);
  EXPECT_FLOAT_EQ(boss->pos_x, 4.5f);
  EXPECT_FLOAT_EQ(boss->pos_z, 3.5f);
  // It faces the squad's landing cell (12, 1) at once.
  EXPECT_NEAR(boss->facing, math_atan2(8.0f, -2.0f), 1e-6f);
  EXPECT_FLOAT_EQ(boss->facing, boss->facing_target);
  // A soldier-sized machine may stand up there.
  Unit* drone = unit_spawn(5, 5, 5, 0, 0);
  EXPECT_EQ(drone->cell_x, 5);
  EXPECT_EQ(drone->cell_y, 5);
  // A ramp counts as raised too: from (5, 4) ring 1 passes the taken (4, 3) and the ramp (5, 3).
  Unit* second = unit_spawn(9, 5, 4, 0, 0);
  EXPECT_EQ(second->cell_x, 6);
  EXPECT_EQ(second->cell_y, 3);
}

TEST_F(Spawn, DeployedDroneAndTurret) {
  battle_map_draw({});
  world_level(6);  // enemy force level 4
  Unit* op = battle_put_unit(19, 0, 4, 4, 1.25f);
  battle_squad_count = 1;
  unit_slot_row[0] = 3;
  Unit* d = unit_spawn_deployable(21, 5, 4, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->side, 0);
  EXPECT_EQ(d->weapon, 32);
  EXPECT_EQ(d->hp, data_unit_types[21].hp + 2);
  EXPECT_EQ(d->max_hp, d->hp);
  EXPECT_EQ(d->accuracy, data_unit_types[21].accuracy + 4);
  EXPECT_EQ(d->ap, 2);
  EXPECT_EQ(d->overwatch, 0);
  EXPECT_FLOAT_EQ(d->facing, 1.25f);
  EXPECT_EQ(battle_deployed_mask, 1 << 3);
  EXPECT_EQ(unit_escorted[1], 1);
  Unit* t = unit_spawn_deployable(22, 6, 4, -1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ap, 0);
  EXPECT_EQ(t->overwatch, 1);
  EXPECT_EQ(t->weapon, 33);
  EXPECT_EQ(unit_spawn_deployable(5, 7, 4, 0), nullptr);  // only drones and turrets
  (void)op;
  battle_unit_count = 40;
  EXPECT_EQ(unit_spawn_deployable(21, 7, 4, 0), nullptr);
}

TEST_F(Spawn, RecruitsTakeTheNamesInTurn) {
  Unit rec;
  unit_recruit_counter = 11;
  struct Case {
    int kind, weapon, name;
  } cases[] = {{0, 0, 11}, {3, 3, 0}, {25, 1, 1}, {18, 29, 2}};
  for (const Case& c : cases) {
    rec.burning = 4;
    unit_init_recruit(&rec, c.kind);
    EXPECT_EQ(rec.weapon, c.weapon) << c.kind;
    EXPECT_EQ(rec.name_index, c.name) << c.kind;
    EXPECT_EQ(rec.name, squad_name_table[c.name]);
    EXPECT_EQ(rec.max_hp, data_unit_types[c.kind].hp);
    EXPECT_EQ(rec.accuracy, data_unit_types[c.kind].accuracy);
    EXPECT_EQ(rec.mobility, data_unit_types[c.kind].mobility);
    EXPECT_EQ(rec.hp, 0);
    EXPECT_EQ(rec.alive, 0);
    EXPECT_EQ(rec.item2, -1);
    EXPECT_EQ(rec.burning, 0);
  }
  EXPECT_EQ(unit_recruit_counter, 15);
}

TEST(Loot, DropsByDrawAndKind) {
  battle_map_draw({});
  data_rules[296] = 0;  // no bonus drops besides the boss
  data_rules[297] = 3;
  struct Case {
    int kind, level;
    bool (*draw)(float);
    int count, loot_kind, value;
  } cases[] = {
      {4, 0, [](float r) { return r < 0.3f; }, 1, LOOT_ITEM, 10},
      {23, 0, [](float r) { return r < 0.3f; }, 1, LOOT_ITEM, 8},
      {13, 0, [](float r) { return r < 0.3f; }, 1, LOOT_MONEY, 10},
      {12, 0, [](float r) { return r < 0.3f; }, 1, LOOT_ITEM, 9},
      {6, 0, [](float r) { return r >= 0.8f; }, 0, 0, 0},                   // nothing
      {6, 0, [](float r) { return r >= 0.4f && r < 0.6f; }, 1, LOOT_MONEY, -1},  // money 8..16
      {6, 1, [](float r) { return r >= 0.4f && r < 0.6f; }, 1, LOOT_ITEM, 8},    // elite: item below 0.64
  };
  for (const Case& c : cases) {
    battle_loot_count = 0;
    Unit u = {};
    u.kind = c.kind;
    u.level = c.level;
    u.side = 1;
    u.cell_x = 7;
    u.cell_y = 9;
    seed_next_draw(c.draw);
    battle_drop_loot(&u);
    ASSERT_EQ(battle_loot_count, c.count) << c.kind;
    if (c.count == 0) continue;
    EXPECT_EQ(battle_loot[0].kind, c.loot_kind) << c.kind;
    if (c.value >= 0) EXPECT_EQ(battle_loot[0].value, c.value) << c.kind;
    else EXPECT_TRUE(battle_loot[0].value >= 8 && battle_loot[0].value <= 16) << battle_loot[0].value;
    EXPECT_EQ(battle_loot[0].cell_x, 7);
    EXPECT_EQ(battle_loot[0].cell_y, 9);
  }
}

TEST(Loot, TheBossLeavesABonusAndItsCoreUnlessTheListIsFull) {
  battle_map_draw({});
  data_rules[297] = 3;
  Unit boss = {};
  boss.kind = 9;
  boss.side = 1;
  battle_loot_count = 0;
  battle_drop_loot(&boss);
  ASSERT_EQ(battle_loot_count, 2);
  EXPECT_EQ(battle_loot[0].kind, LOOT_BONUS);
  EXPECT_EQ(battle_loot[0].value, 3);
  EXPECT_EQ(battle_loot[1].kind, LOOT_ITEM);
  EXPECT_EQ(battle_loot[1].value, 11);
  battle_loot_count = 23;
  battle_drop_loot(&boss);
  EXPECT_EQ(battle_loot_count, 24);
  EXPECT_EQ(battle_loot[23].kind, LOOT_BONUS);
  battle_drop_loot(&boss);  // full: nothing
  EXPECT_EQ(battle_loot_count, 24);
  battle_loot_count = 0;
  battle_duel = 1;  // nothing in duels
  battle_drop_loot(&boss);
  EXPECT_EQ(battle_loot_count, 0);
}
