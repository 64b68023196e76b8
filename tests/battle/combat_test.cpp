// Attack resolution against hand-computed expectations from the shipped rules: hit chance with
// its clamps, criticals and ambushes, damage, armour and its carry, and the same draws for the
// same seed.
#include <gtest/gtest.h>

#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "render/camera.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/rules.h"
#include "data/tables.h"
#include "mapgen_support.h"

static float face(int fx, int fy, int tx, int ty) { return math_atan2((float)(tx - fx), (float)(ty - fy)); }

// A soldier at (10, 5) with the automatic rifle (item 1: class 0, accuracy 0, critical 10)
// facing a machine five cells away at (10, 10), on the shipped rules.
static void duel_field(std::initializer_list<const char*> rows = {}) {
  ASSERT_TRUE(mapgen_load_content_rules());
  ASSERT_EQ(duel_rules_load(), 1);
  battle_map_draw(rows);
  game_state = PLAY;
  act_clear();
  Unit* s = battle_put_unit(0, 0, 10, 5, face(10, 5, 10, 10));
  s->accuracy = 60;
  s->weapon = 1;
  s->ammo = 3;
  Unit* t = battle_put_unit(5, 1, 10, 10, face(10, 10, 10, 5));
  t->alerted = 1;
  t->weapon = 1;
  battle_update_vision();
}

TEST(HitChance, TableOfShots) {
  // The curve of class 0 at five cells is 76 and 70 is taken off: 60 + 76 - 70 = 66. The
  // critical chance: 10 (item) + 5 (class 0, band 1) - 10 (class 0) + 20 (out of cover) = 25.
  struct Case {
    const char* what;
    int accuracy;
    bool low_wall, unalerted, suppressed, aimed_sniper;
    int chance, crit;
  } cases[] = {
      {"open", 60, false, false, false, false, 66, 25},
      {"low cover takes 100 - 70", 60, true, false, false, false, 36, 5},
      {"unalerted machine: +15, critical +10", 60, false, true, false, false, 81, 35},
      {"clamped to 98 before the last steps", 200, false, false, false, false, 98, 25},
      {"clamped to 3 before the last steps", -100, false, false, false, false, 3, 25},
      {"suppression after the clamp reaches 0", -100, false, false, true, false, 0, 25},
      {"an aimed sniper shot after the clamp reaches 100", 200, false, false, false, true, 100, 25},
  };
  for (const Case& c : cases) {
    if (c.low_wall) duel_field({"", "", "", "", "", "", "", "", "", "..........o"});
    else duel_field();
    Unit* s = &battle_units[0];
    s->accuracy = c.accuracy;
    battle_units[1].alerted = c.unalerted ? 0 : 1;
    if (c.suppressed) {
      unit_suppressed[0] = 1;
      data_rules[1396 + 22] = 10;
    }
    int mode = 0;
    if (c.aimed_sniper) {
      s->kind = 2;
      mode = 1;
    }
    int crit = -1;
    EXPECT_EQ(battle_hit_chance(0, 10, 5, 1, &crit, 0, mode, 0), c.chance) << c.what;
    EXPECT_EQ(crit, c.crit) << c.what;
  }
}

TEST(HitChance, NoLineOfFireIsZero) {
  duel_field({"", "", "", "", "", "", "", "##########################"});
  int crit = 9;
  EXPECT_EQ(battle_hit_chance(0, 10, 5, 1, &crit, 0, 0, 0), 0);
  EXPECT_EQ(crit, 0);
}

TEST(Damage, TableOfHits) {
  duel_field();
  data_item_types[52].sub_class = 4;  // make the shield disruptor a stun weapon
  struct Case {
    const char* what;
    int item, base, critical;
    double damage;
  } cases[] = {
      {"plain", 1, 3, 0, 3.0},
      {"a critical adds 2", 1, 3, 1, 5.0},
      {"a stun weapon deals exactly 1 to a person", 52, 3, 0, 1.0},
  };
  for (const Case& c : cases) {
    battle_units[0].weapon = c.item;
    battle_units[1].kind = c.item == 52 ? 0 : 5;
    EXPECT_DOUBLE_EQ(battle_attack_damage(0, 1, c.base, c.critical, 0, 0), c.damage) << c.what;
  }
  // A spread weapon next to its target: (160 x 100 x 3 + 5000) / 10000 = 5.
  battle_units[0].weapon = 0;
  battle_units[1].kind = 5;
  battle_units[1].cell_y = 6;
  EXPECT_DOUBLE_EQ(battle_attack_damage(0, 1, 3, 0, 0, 0), 5.0);
}

TEST(Damage, ArmourAndTheBigHit) {
  duel_field();
  Unit* t = &battle_units[1];
  t->kind = 24;  // armour 3
  EXPECT_EQ(battle_armor_vs(0, 1), 3);
  unit_shred[1] = 1;
  EXPECT_EQ(battle_armor_vs(0, 1), 2);
  battle_units[0].weapon = 46;  // sub-class 1 ignores armour
  EXPECT_EQ(battle_armor_vs(0, 1), 0);
  battle_units[0].weapon = 1;
  struct Case {
    int damage, hp_lost;
  } cases[] = {{5, 3}, {1, 1}, {95, 95}};
  for (const Case& c : cases) {
    t->alive = 1;
    t->hp = t->max_hp = 200;
    battle_apply_damage(1, c.damage, 0, 0);
    EXPECT_EQ(200 - t->hp, c.hp_lost) << c.damage;
  }
  // The kill: hp never below 0, the machine is dead and counted.
  t->hp = 2;
  battle_apply_damage(1, 50, 0, 0);
  EXPECT_EQ(t->hp, 0);
  EXPECT_EQ(t->alive, 0);
  EXPECT_EQ(battle_units[0].kills, 1);
  EXPECT_EQ(battle_kill_tally[24], 1);
}

TEST(Damage, FractionsCarryBetweenAttacksOfOneUnit) {
  EXPECT_EQ(unit_carry_int(3, 0, 2.5), 2);
  EXPECT_EQ(unit_carry_int(3, 0, 2.5), 3);
  EXPECT_EQ(unit_carry_int(3, 1, 0.4), 0);  // another slot keeps its own
  EXPECT_EQ(unit_carry_int(-1, 0, 2.9), 2);
  EXPECT_EQ(unit_carry_int(3, 0, -4.0), 0);
}

TEST(AttackOrder, TheSameSeedGivesTheSameDrawsInTheSameOrder) {
  Action first{};
  uint32_t after = 0;
  for (int round = 0; round < 2; round++) {
    duel_field();
    rng_state = 0x1234567u;
    Action* a = battle_attack_order(0, 1, 0, 0);
    ASSERT_NE(a, nullptr);
    if (round == 0) {
      first = *a;
      after = rng_state;
    } else {
      EXPECT_EQ(std::memcmp(&first, a, sizeof first), 0);
      EXPECT_EQ(rng_state, after);
    }
  }
  // One shot: the base damage, the hit and, after a hit, the critical draw.
  duel_field();
  rng_state = 0x1234567u;
  int32_t base = 3 + rng_int(3);
  float hit = rng_next();
  int chance = battle_hit_chance(0, 10, 5, 1, nullptr, 0, 0, 0);
  if ((float)chance > 100.0f * hit) rng_next();
  EXPECT_EQ(rng_state, after);
  EXPECT_EQ(first.damage, base + (first.critical ? 2 : 0));
  EXPECT_EQ(first.hit, (float)chance > 100.0f * hit);
}

// The lock-on shooter (kind 28) and the mounted gun (kind 31) roll the weapon's base damage and
// then their own range from the rules: two draws before the hit, the second one the base.
TEST(AttackOrder, KindsWithTheirOwnDamageRangeDrawTwice) {
  struct Case {
    int kind, lo, hi;
  } cases[] = {{28, 1157, 1158}, {31, 1172, 1173}};
  for (const Case& c : cases) {
    duel_field();
    Unit* m = &battle_units[1];
    m->kind = c.kind;
    m->weapon = unit_type_weapon_item(c.kind);
    m->ammo = unit_item_magazine(m->weapon);
    m->accuracy = 60;
    battle_update_vision();
    const ItemType* it = &data_item_types[m->weapon];
    rng_state = 0x2468ACEu;
    Action* a = battle_attack_order(1, 0, 0, 0);
    ASSERT_NE(a, nullptr) << c.kind;
    uint32_t after = rng_state;
    rng_state = 0x2468ACEu;
    rng_int(it->damage_max - it->damage_min + 1);  // the weapon's own roll, drawn and set aside
    int32_t base = data_rules[c.lo] + rng_int(data_rules[c.hi] - data_rules[c.lo] + 1);
    float hit = rng_next();
    int chance = battle_hit_chance(1, m->cell_x, m->cell_y, 0, nullptr, 0, 0, 0);
    if ((float)chance > 100.0f * hit) rng_next();
    EXPECT_EQ(rng_state, after) << c.kind;
    EXPECT_EQ(a->damage, (int32_t)battle_attack_damage(1, 0, base, a->critical, 0, 0)) << c.kind;
  }
}

TEST(AttackOrder, SpendsThePointsAndARoundAndIsRefusedOnAFullStack) {
  duel_field();
  Unit* s = &battle_units[0];
  s->ap = 2;
  s->overwatch = 1;
  ASSERT_NE(battle_attack_order(0, 1, 0, 0), nullptr);
  EXPECT_EQ(s->ap, 0);
  EXPECT_EQ(s->ammo, 2);
  EXPECT_EQ(s->overwatch, 0);
  act_clear();
  for (int i = 0; i < ACTION_SLOTS; i++) act_push(ACT_PAUSE, 0);
  s->ap = 2;
  uint32_t before = rng_state;
  EXPECT_EQ(battle_attack_order(0, 1, 0, 0), nullptr);
  EXPECT_EQ(s->ap, 2);
  EXPECT_EQ(s->ammo, 2);
  EXPECT_EQ(rng_state, before);
  s->ammo = 0;
  act_clear();
  EXPECT_EQ(battle_attack_order(0, 1, 0, 0), nullptr);  // no round left
}

TEST(AttackOrder, TheFirstScopedShotAtAnUnalertedMachineIsAnAmbush) {
  duel_field();
  Unit* s = &battle_units[0];
  s->weapon = 2;  // scoped rifle, class 2
  s->ammo = 5;
  battle_units[1].alerted = 0;
  battle_units[1].hp = battle_units[1].max_hp = 50;
  int crit = 0;
  battle_hit_chance(0, 10, 5, 1, &crit, 0, 0, 0);
  EXPECT_EQ(crit, 100);
  Action* a = battle_attack_order(0, 1, 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(unit_ambush_count[0], 1);
  if (a->hit) { EXPECT_TRUE(a->critical); }
  // The damage came from the weapon's maximum (6) with the critical 2 on a hit.
  EXPECT_EQ(a->damage, a->critical ? 8 : 6);
  battle_units[1].alerted = 0;
  battle_hit_chance(0, 10, 5, 1, &crit, 0, 0, 0);
  EXPECT_LT(crit, 100);  // the limit of one per battle is used
}

TEST(AttackPlayback, AHitIsAppliedAt075Seconds) {
  duel_field();
  battle_units[1].hp = battle_units[1].max_hp = 20;
  Action* a = act_push(ACT_ATTACK, 0);
  a->target = 1;
  a->hit = 1;
  a->damage = 4;
  for (int f = 0; f < 22; f++) act_play_top(1.0f / 30.0f);  // 0.733 s
  EXPECT_EQ(battle_units[1].hp, 20);
  act_play_top(1.0f / 30.0f);
  EXPECT_EQ(battle_units[1].hp, 16);
}

TEST(AttackPlayback, AFollowUpShotStartsAt03Seconds) {
  duel_field();
  Unit* s = &battle_units[0];
  s->kind = 1;  // its aimed shot brings a second one
  s->ammo = 5;
  battle_units[1].hp = battle_units[1].max_hp = 99;
  ASSERT_NE(battle_attack_order(0, 1, 0, 1), nullptr);
  EXPECT_EQ(battle_actions[0].follow, 1);
  for (int f = 0; f < 44; f++) act_play_top(1.0f / 30.0f);  // past 1.45 s
  ASSERT_EQ(battle_action_count, 1);
  EXPECT_EQ(battle_actions[0].follow, 0);
  EXPECT_NEAR(battle_actions[0].elapsed, 0.3f, 1e-6f);
  EXPECT_EQ(s->ammo, 3);
}

TEST(HitFeedback, ACriticalShotStartsTheFilmOnItsOwnTimeline) {
  duel_field();
  game_time = 10.0f;
  Action* a = act_push(ACT_ATTACK, 0);
  a->target = 1;
  a->hit = 1;
  a->critical = 1;
  a->damage = 1;
  a->elapsed = 0.3f - 1.0f / 30.0f;  // a follow-up shot: 0.3 s into its timeline after this frame
  act_play_top(1.0f / 30.0f);
  ASSERT_EQ(battle_crit_film, 1);
  EXPECT_NEAR(battle_crit_film_start, 10.0f - 0.3f, 1e-4f);
  EXPECT_TRUE(battle_crit_film_active());
  CamCritFilm film;
  ASSERT_EQ(battle_crit_film_view(&film), 1);
  EXPECT_NEAR(film.elapsed, 0.3f, 1e-4f);
  EXPECT_FLOAT_EQ(film.shooter.x, 10.5f);
  EXPECT_FLOAT_EQ(film.target.z, 10.5f);
  EXPECT_EQ(film.weapon, 1);
  game_time = 12.0f;  // two seconds on, the film is over
  EXPECT_FALSE(battle_crit_film_active());
  EXPECT_EQ(battle_crit_film_view(&film), 0);
}
