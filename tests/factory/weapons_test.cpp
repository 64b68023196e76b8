// The factory player's weapons: the class figures (fall-off, spread, intervals, zoom), the dry
// click, shotgun pellets at point-blank range, a rifle shot through four machines, the flame's
// reach, the ray's wall normal and box, a barrel chain, the pickups, and the key rewards from rules
// values of any size.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

#include "core/math.h"
#include "data/rules.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "fight_fixture.h"
#include "squad/squad.h"
#include "world/world.h"

namespace {

struct FacWeapons : ::testing::Test {
  void SetUp() override { fac_test_open_hall(); }
};

TEST_F(FacWeapons, FiguresOfTheClasses) {
  // Fall-off by class and distance.
  struct Fall {
    int32_t cls;
    float d, f;
  };
  const Fall falls[] = {{1, 1.0f, 3.7f}, {1, 3.0f, 2.5f}, {1, 10.0f, 0.5f}, {1, 20.0f, 0.2f},
                        {0, 10.0f, 1.0f}, {0, 60.0f, 0.75f}, {0, 200.0f, 0.5f}, {2, 90.0f, 1.0f}};
  for (const Fall& c : falls) EXPECT_FLOAT_EQ(fac_falloff(c.cls, c.d), c.f) << c.cls << " " << c.d;
  // A rifle unaimed spreads twelve times its base; fully aimed a quarter of its base (the
  // width is scale x base, the base being 0.002).
  EXPECT_FLOAT_EQ(fac_spread_width(2, 0.0f), 12.0f * 2.0f * 0.002f);
  EXPECT_FLOAT_EQ(fac_spread_width(2, 1.0f), 0.25f * 2.0f * 0.002f);
  EXPECT_FLOAT_EQ(fac_spread_width(1, 0.0f), 0.14f);
  // Intervals and zoom: items named first, then the class.
  EXPECT_FLOAT_EQ(fac_fire_interval(46), 1.6f);
  EXPECT_FLOAT_EQ(fac_fire_interval(fac_test_item(1)), 0.85f);
  EXPECT_FLOAT_EQ(fac_fire_interval(30), 0.075f);
  EXPECT_FLOAT_EQ(fac_fire_interval(4), 0.115f);
  EXPECT_FLOAT_EQ(fac_weapon_zoom(45), 3.0f);
  EXPECT_FLOAT_EQ(fac_weapon_zoom(fac_test_item(2)), 4.0f);
  EXPECT_FLOAT_EQ(fac_weapon_zoom(4), 2.0f);
  EXPECT_FLOAT_EQ(fac_damage_factor(4), 1.0f);  // offline
}

// The factor the host bounds a guest's hits by is the player's own factor at the best of every
// bonus: never below the factor of any set of bonuses, and the same at the best set, for every
// item and a factory bonus that raises damage, is 0 or lowers it.
TEST_F(FacWeapons, TheMostDamageFactorIsTheOwnFactorAtTheBestOfEveryBonus) {
  fac_variant = 0;  // a co-operative run: the online damage bonuses count
  int32_t content_bonus = data_rules[1149];
  for (int32_t bonus : {4, 0, -3}) {
    data_rules[1149] = bonus;
    int32_t best_building = bonus > 0 ? 10 : 0;
    for (int32_t item = 0; item < FAC_ITEMS; item++) {
      float most = fac_damage_factor_most(item);
      for (int32_t set = 0; set < 4 * 4 * 2 * 3; set++) {
        item_upgrade_levels[item] = (uint8_t)(set % 4);
        base_upgrade_levels[1] = set / 4 % 4;
        base_event_counters[5] = set / 16 % 2;
        world_set_module_level(11, 5 * (set / 32));
        EXPECT_LE(fac_damage_factor(item), most) << item << " set " << set << " bonus " << bonus;
      }
      item_upgrade_levels[item] = 3, base_upgrade_levels[1] = 3, base_event_counters[5] = 1;
      world_set_module_level(11, best_building);
      EXPECT_FLOAT_EQ(fac_damage_factor(item), most) << item << " bonus " << bonus;
      item_upgrade_levels[item] = 0;
    }
  }
  base_upgrade_levels[1] = 0, base_event_counters[5] = 0;
  world_set_module_level(11, 0);
  data_rules[1149] = content_bonus;
  fac_variant = 2;
}

TEST_F(FacWeapons, AnEmptyGunClicksAndAMeleeWeaponNeverRunsDry) {
  fac_weapon_slot = 4;
  fac_ammo[4] = 0;
  fac_fire_weapon(0.0f);
  EXPECT_FLOAT_EQ(fac_fire_delay, 0.3f);
  EXPECT_EQ(fac_ammo[4], 0);
  int32_t blade = fac_test_item(3);
  ASSERT_GE(blade, 0);
  fac_weapon_slot = blade;
  fac_ammo[blade] = 0;
  for (int32_t i = 0; i < 3; i++) {
    fac_fire_delay = 0.0f;
    fac_fire_weapon(0.0f);
    EXPECT_FLOAT_EQ(fac_fire_delay, fac_fire_interval(blade));
  }
}

TEST_F(FacWeapons, ShotgunPelletsEachRollTheirSpreadAndHitHardUpClose) {
  int32_t gun = fac_test_item(1);
  int32_t slot = fac_test_machine(7, 40.0f, 41.0f);  // one unit ahead
  fac_weapon_slot = gun;
  fac_ammo[gun] = 5;
  fx_tracer_count = 0;
  fac_fire_weapon(0.0f);
  float D, D2;
  fac_shot_damages(gun, &D, &D2);
  // Seven pellets at 1 unit, each 3.7 x D (rounded down once per hit on the whole points).
  EXPECT_NEAR(fac_shot_damage[slot], 7.0f * 3.7f * D, 0.01f);
  EXPECT_NEAR((float)(100000 - battle_units[slot].hp), 7.0f * 3.7f * D, 7.0f);
  EXPECT_EQ(fac_ammo[gun], 4);
  ASSERT_EQ(fx_tracer_count, 7);
  std::set<std::pair<float, float>> ends;
  for (int32_t i = 0; i < 7; i++) ends.insert({fx_tracer_pool[i].x1, fx_tracer_pool[i].y1});
  EXPECT_EQ(ends.size(), 7u);  // seven spreads, not one
}

TEST_F(FacWeapons, ARifleShotPiercesFourMachinesInALine) {
  int32_t rifle = fac_test_item(2);
  ASSERT_GE(rifle, 0);
  int32_t slots[5];
  for (int32_t i = 0; i < 5; i++) slots[i] = fac_test_machine(7, 40.0f, 43.0f + 2.0f * (float)i);
  fac_weapon_slot = rifle;
  fac_ammo[rifle] = 3;
  fac_aim = 1.0f;
  fac_fire_weapon(0.0f);
  float D, D2;
  fac_shot_damages(rifle, &D, &D2);
  EXPECT_NEAR(fac_shot_damage[slots[0]], D, 1e-3f);
  for (int32_t i = 1; i < 4; i++) EXPECT_NEAR(fac_shot_damage[slots[i]], 0.75f * D, 1e-3f) << i;
  EXPECT_EQ(fac_shot_damage[slots[4]], 0.0f);
  EXPECT_EQ(fac_ray_min, 0.0f);
}

TEST_F(FacWeapons, AFlameReachesSixAndAHalfUnitsAndNoFarther) {
  int32_t flame = fac_test_item(0, 5);
  if (flame < 0) flame = fac_test_item(1, 5);
  ASSERT_GE(flame, 0);
  for (float d : {6.0f, 7.0f}) {
    fac_test_open_hall();
    int32_t slot = fac_test_machine(7, 40.0f, 40.0f + d);
    fac_weapon_slot = flame;
    fac_ammo[flame] = 10;
    fac_aim = 1.0f;
    fac_fire_weapon(0.0f);
    if (d < 6.5f)
      EXPECT_GT(fac_shot_damage[slot], 0.0f);
    else
      EXPECT_EQ(battle_units[slot].hp, 100000);
  }
}

TEST_F(FacWeapons, TheRayStopsAtWallsAndBoxesWithTheirSurfaces) {
  Vec3 p, n;
  // A wall: the cells of column 15 (world x 42.5 to 45) are solid.
  for (int32_t z = 0; z < FAC_GRID; z++) fac_walk_grid[z * FAC_GRID + 15] = 0;
  ASSERT_EQ(fac_ray_cast(vec3_make(40.0f, 1.0f, 40.0f), vec3_make(1.0f, 0.0f, 0.0f), 30.0f, &p, &n), 1);
  EXPECT_NEAR(p.x, 42.5f, 0.02f);
  EXPECT_EQ(n.x, -1.0f);
  EXPECT_EQ(fac_ray_box, -1);
  // A crate ahead along +z: hit on its near face, the box remembered.
  int32_t b = fac_add_box(40.0f, 45.0f, 0.5f, 0.5f, 1.0f, FAC_BOX_CRATE);
  ASSERT_EQ(fac_ray_cast(vec3_make(40.0f, 0.5f, 40.0f), vec3_make(0.0f, 0.0f, 1.0f), 30.0f, &p, &n), 1);
  EXPECT_NEAR(p.z, 44.5f, 0.02f);
  EXPECT_EQ(n.z, -1.0f);
  EXPECT_EQ(fac_ray_box, b);
  // Over its top the ray goes on to the floor far ahead: nothing within the range.
  EXPECT_EQ(fac_ray_cast(vec3_make(40.0f, 1.5f, 40.0f), vec3_make(0.0f, 0.0f, 1.0f), 30.0f, &p, &n), 0);
  // Down into the floor.
  ASSERT_EQ(fac_ray_cast(vec3_make(40.0f, 1.5f, 40.0f), vec3_make(0.0f, -1.0f, 0.0f), 5.0f, &p, &n), 1);
  EXPECT_FLOAT_EQ(p.y, 0.01f);
  EXPECT_EQ(n.y, 1.0f);
}

TEST_F(FacWeapons, ABarrelSetsOffItsNeighboursAndThePlayerTakesAShare) {
  int32_t b0 = fac_add_box(42.5f, 40.0f, 0.32f, 0.32f, 1.05f, FAC_BOX_BARREL);
  int32_t b1 = fac_add_box(45.5f, 40.0f, 0.32f, 0.32f, 1.05f, FAC_BOX_BARREL);
  int32_t b2 = fac_add_box(48.5f, 40.0f, 0.32f, 0.32f, 1.05f, FAC_BOX_BARREL);
  int32_t far = fac_add_box(58.0f, 40.0f, 0.32f, 0.32f, 1.05f, FAC_BOX_BARREL);
  int32_t machine = fac_test_machine(5, 51.5f, 40.0f, 1000);
  fac_damage_box(b0, 100.0f);
  for (int32_t b : {b0, b1, b2}) {
    EXPECT_EQ(fac_boxes[b].hp, 0.0f) << b;
    EXPECT_FLOAT_EQ(fac_boxes[b].top, 0.12f);
  }
  EXPECT_GT(fac_boxes[far].hp, 0.0f);  // 9.5 from the last blast
  // Only the first blast reaches the player, 2.5 from it: 0.35 x 110 x (1 - 2.5 / 4.5).
  EXPECT_NEAR(fac_health, 100.0f - 0.35f * 110.0f * (1.0f - 2.5f / 4.5f), 1e-3f);
  // Only the last barrel's blast reaches the machine 3 away: 110 x (1 - 3 / 4.5), rounded down.
  EXPECT_EQ(battle_units[machine].hp, 1000 - 37);
  EXPECT_GE(fac_impact_count, 3);  // a scorch under each
}

TEST_F(FacWeapons, PickupsUnderfootFocusAThirdWeaponAndLeaveHealthAtFull) {
  fac_carried[0] = 4;
  fac_carried[1] = 5;
  fac_carried_count = 2;
  fac_weapon_slot = 4;
  int32_t weapon = fac_add_pickup(40.3f, 40.3f, FAC_PICKUP_WEAPON, 9);
  int32_t health = fac_add_pickup(40.0f, 40.5f, FAC_PICKUP_HEALTH, 0);
  fac_update_pickups();
  EXPECT_EQ(fac_focus_pickup, weapon);
  EXPECT_EQ(fac_pickups[weapon].taken, 0);
  EXPECT_EQ(fac_pickups[health].taken, 0);  // health full
  EXPECT_EQ(fac_carried_count, 2);
  fac_health = 50.0f;
  fac_update_pickups();
  EXPECT_EQ(fac_pickups[health].taken, 1);
  EXPECT_FLOAT_EQ(fac_health, 85.0f);
  // An ammunition pickup feeds every carried weapon by its class.
  int32_t a4 = fac_ammo[4], a5 = fac_ammo[5];
  fac_add_pickup(40.0f, 40.0f, FAC_PICKUP_AMMO, 0);
  fac_update_pickups();
  EXPECT_EQ(fac_ammo[4], a4 + 30);
  EXPECT_EQ(fac_ammo[5], a5 + 8);  // item 5 is a shotgun
}

TEST_F(FacWeapons, KeysAreLabelledByTheSeedAndRewardedEvenWithNoRules) {
  fac_seed = 160u;  // seed / 16 = 10
  for (int32_t k = 0; k < 4; k++) EXPECT_EQ(fac_key_label(k), (5 * k + 10) % 6) << k;
  EXPECT_EQ(fac_key_reward(0), (0 * 5 + 10) * 18 / 10);  // label 4 and its factor 18 as the data file ships it
  for (int32_t i = 267; i <= 273; i++) data_rules[i] = 0;
  EXPECT_EQ(fac_key_reward(0), 1) << "no reward rules: the least reward";
  data_rules[267] = 2;
  data_rules[268 + fac_key_label(3)] = 1;
  EXPECT_EQ(fac_key_reward(3), (3 * 2 + 10) * 1 / 10);
  data_rules[268 + fac_key_label(3)] = -50;
  EXPECT_EQ(fac_key_reward(3), 1);  // never below 1
  for (int32_t i = 267; i <= 273; i++) data_rules[i] = 0;
  // Picking a key sets its bit.
  fac_keys_found = 0;
  fac_add_pickup(40.0f, 40.0f, FAC_PICKUP_KEY, 2);
  fac_update_pickups();
  EXPECT_EQ(fac_keys_found, 4);
}

// A key's reward from growth and factor values of any size is its formula in exact integers, held
// to 1..1,000,000.
TEST_F(FacWeapons, KeyRewardsFromRulesOfAnySizeAreTheFormulaHeldToItsRange) {
  using Exact = __int128;
  const int32_t values[] = {100000000, INT32_MAX, INT32_MIN, -1, 0};
  for (int32_t growth : values)
    for (int32_t factor : values) {
      data_rules[267] = growth;
      for (int32_t i = 268; i <= 273; i++) data_rules[i] = factor;
      for (int32_t k = 0; k < FAC_KEYS_MAX; k++) {
        Exact r = ((Exact)k * growth + 10) * factor / 10;
        EXPECT_EQ(fac_key_reward(k), r < 1 ? 1 : r > 1000000 ? 1000000 : (int32_t)r) << growth << " " << factor << " key " << k;
      }
    }
}

}  // namespace
