// The factory's waves, boss and spawning: the boss waits for every one of its conditions, a wave
// or the boss waits for free slots, the seventh wave never comes, compacting the slots keeps
// everything of a unit with it, ids wrap to 1, rules values of 0 or less are taken as given while
// the mode stays sound, rules values of any size give the formulas held to their caps, dormant
// machines wake on the spot or a step ahead, a wiped-out wave counts once, and a dead machine
// falls to a free side.
#include <gtest/gtest.h>

#include <cstdint>

#include "battle/battle.h"
#include "core/math.h"
#include "data/rules.h"
#include "data/tables.h"
#include "factory/factory.h"
#include "factory/fight.h"
#include "fight_fixture.h"
#include "support/catalogue_file.h"
#include "scene/anim.h"

namespace {

const float DT = 0.015625f;  // a frame of 1/64 s: the clocks add up exactly

struct FacWaves : ::testing::Test {
  void SetUp() override {
    fac_generate_level(4242u);
    test_load_content_rules();
    battle_unit_count = 0;
    fac_boss_slot = -1;
    fac_state = 0;
    fac_surv = 0;
    fac_wave = 0;
    fac_wave_count = 6;
    fac_waves_cleared = 0;
    fac_kills = 0;
    fac_level_time = fac_wave_time = 0.0f;
    fac_wave_delay = 58.0f;
    fac_exit_found = 0;
    fac_difficulty = 1;
    fac_site_session = SiteSession{0, 0, 0, 0, 4242u, 0};
    for (int32_t& g : fac_group_alive) g = 0;
    const FacRoom& st = fac_rooms[fac_start_room];
    fac_player_x = fac_cell_to_world(st.cx);
    fac_player_z = fac_cell_to_world(st.cz);
    fac_start_exit_dist = fac_best_exit_dist = 40;
  }
  // Everything the boss waits for, held at the moment it may come.
  void boss_ready() {
    fac_wave = 6;
    fac_waves_cleared = 2;
    fac_exit_found = 1;
    fac_level_time = 303.0f - DT;
  }
  // n slots taken by living machines far from everything.
  void occupy(int32_t n) {
    for (int32_t i = 0; i < n; i++) fac_spawn_enemy(5, 20.0f, 20.0f, 0);
  }
};

TEST_F(FacWaves, TheBossComesOnlyWhenEveryConditionHolds) {
  struct Case {
    const char* what;
    float time;
    int32_t cleared, exit, waves;
    bool comes;
  };
  const Case cases[] = {
      {"all held at 303 s", 303.0f, 2, 1, 6, true}, {"302.9 s", 302.9f, 2, 1, 6, false},
      {"one wave cleared", 400.0f, 1, 1, 6, false}, {"exit not found", 400.0f, 2, 0, 6, false},
      {"five waves started", 400.0f, 2, 1, 5, false},
  };
  for (const Case& c : cases) {
    SetUp();
    fac_waves_cleared = c.cleared;
    fac_exit_found = c.exit;
    fac_wave = c.waves;
    fac_level_time = c.time - DT;
    fac_wave_time = 100.0f;
    fac_update_waves(DT);
    EXPECT_EQ(fac_boss_slot >= 0, c.comes) << c.what;
  }
  // The boss stands at the far side of the exit room with an escort to each side.
  SetUp();
  boss_ready();
  fac_update_waves(DT);
  ASSERT_GE(fac_boss_slot, 0);
  const FacRoom& ex = fac_rooms[fac_exit_room];
  EXPECT_FLOAT_EQ(battle_units[fac_boss_slot].pos_z, fac_cell_to_world(ex.cz + ex.hz - 1));
  EXPECT_EQ(battle_unit_count, 3);
  EXPECT_EQ(battle_units[fac_boss_slot].kind, 9);
  for (float a : fac_boss_armour) EXPECT_EQ(a, 150.0f);  // the plate health the data file ships
}

TEST_F(FacWaves, WavesAndTheBossWaitForFreeSlots) {
  // A three-machine wave with 38 slots occupied waits; with 37 it starts.
  data_rules[262] = 3;
  data_rules[263] = 1;  // a tenth per wave: the second wave also has 3
  for (int32_t taken : {38, 37}) {
    SetUp();
    occupy(taken);
    fac_wave = 1;
    fac_group_alive[0] = 0;
    fac_level_time = 200.0f;
    fac_wave_time = 60.0f;
    ASSERT_EQ(fac_wave_size(1), 3);
    fac_update_waves(1.0f / 60.0f);
    EXPECT_EQ(fac_wave, taken == 38 ? 1 : 2) << taken;
    if (taken == 37) {
      EXPECT_EQ(fac_group_alive[1], 3);  // the second wave is group 2
    }
  }
  // The boss and its escorts need 37 or fewer.
  for (int32_t taken : {38, 37}) {
    SetUp();
    occupy(taken);
    for (int32_t i = 0; i < taken; i++) battle_units[i].alive = 0, battle_units[i].dead_time = 1.0f;  // still falling
    boss_ready();
    fac_update_waves(DT);
    EXPECT_EQ(fac_boss_slot >= 0, taken == 37) << taken;
  }
  data_rules[262] = data_rules[263] = 0;
}

TEST_F(FacWaves, TheSixWavesComeInTurnAndTheSeventhNever) {
  fac_exit_found = 1;
  for (int32_t frame = 0; frame < 64 * 600; frame++) {
    int32_t before = battle_unit_count, wave = fac_wave;
    fac_update_waves(DT);
    // Every machine of a wave carries the wave's number as its group.
    if (fac_wave != wave) {
      for (int32_t i = before; i < battle_unit_count; i++) EXPECT_EQ(fac_enemy_group[i], fac_wave) << i;
    }
    for (int32_t i = 0; i < battle_unit_count; i++)  // every wave is wiped out at once
      if (battle_units[i].alive && fac_enemy_group[i] >= 1) fac_kill_enemy(i);
    for (int32_t i = 0; i < battle_unit_count; i++) battle_units[i].dead_time += DT;
    ASSERT_LE(fac_wave, 6);
  }
  EXPECT_EQ(fac_wave, 6);
  EXPECT_EQ(fac_waves_cleared, 6);
  EXPECT_GE(fac_boss_slot, 0);  // and then the boss
}

TEST_F(FacWaves, CompactingTheSlotsKeepsEachRecordWithItsUnit) {
  occupy(40);
  for (int32_t i = 0; i < 40; i++) {
    fac_enemy_ai[i].net_x = 1000.0f + (float)i;  // marks of the unit in slot i
    fac_enemy_group[i] = (uint8_t)(i % 9);
    fac_rival_tag[i] = 0;
    unit_strike[i] = (float)i;
    anim_poses[i].time = (float)i;
    fx_hit_memory.time[i] = (float)i;
    fac_shot_damage[i] = (float)i;  // the damage number of a shot under way
    battle_units[i].name_index = i;
    if (i % 3 == 0) battle_units[i].alive = 0, battle_units[i].dead_time = i == 0 ? 1.0f : 3.5f;  // slot 0 still falls
  }
  fac_boss_slot = 20;
  int32_t slot = fac_spawn_enemy(6, 30.0f, 30.0f, 2);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(battle_unit_count, slot + 1);
  for (int32_t k = 0; k < slot; k++) {
    int32_t was = battle_units[k].name_index;
    EXPECT_EQ(fac_enemy_ai[k].net_x, 1000.0f + (float)was) << k;
    EXPECT_EQ(fac_enemy_group[k], was % 9);
    EXPECT_EQ(unit_strike[k], (float)was);
    EXPECT_EQ(anim_poses[k].time, (float)was);
    EXPECT_EQ(fx_hit_memory.time[k], (float)was);
    EXPECT_EQ(fac_shot_damage[k], (float)was);
    EXPECT_TRUE(battle_units[k].alive || battle_units[k].dead_time < 3.0f);
  }
  EXPECT_EQ(battle_units[fac_boss_slot].name_index, 20);
  EXPECT_EQ(fac_enemy_group[slot], 2);
  EXPECT_EQ(fac_enemy_ai[slot].net_x, 30.0f);
  EXPECT_EQ(fac_shot_damage[slot], 0.0f) << "the woken machine has taken nothing yet";
  // With every slot alive nothing can be freed.
  battle_unit_count = 0;
  occupy(40);
  EXPECT_EQ(fac_spawn_enemy(6, 30.0f, 30.0f, 2), -1);
}

// The factory's kill gives the fall the maze's ground, whatever the game state says.
TEST(FacDeath, AMachineFallsAwayFromThePlayerButNeverIntoAWall) {
  fac_test_open_hall();
  struct Case {
    const char* what;
    float x;          // the machine faces +z; the player stands 3 to its +x side
    bool boxed;       // boxes all round it
    float offset;     // the side it falls to, relative to its facing
  } cases[] = {
      {"open floor: away from the player", 40.0f, false, -MATH_HALF_PI},
      {"a wall on that side: ahead instead", 8.2f, false, 0.0f},
      {"no side free", 40.0f, true, 9.0f},
  };
  for (const Case& c : cases) {
    battle_unit_count = 0;
    fac_box_count = 0;
    fac_box_index_reset();
    if (c.boxed)
      for (int k = 0; k < 4; k++) fac_add_box(c.x + (k == 0 ? 1.4f : k == 1 ? -1.4f : 0.0f), 50.0f + (k == 2 ? 1.4f : k == 3 ? -1.4f : 0.0f), 0.5f, 0.5f, 3.0f, 9);
    int32_t slot = fac_spawn_enemy(3, c.x, 50.0f, 1);
    battle_units[slot].facing = 0.0f;
    fac_player_x = c.x + 3.0f;
    fac_player_z = 50.0f;
    fac_kill_enemy(slot);
    EXPECT_FLOAT_EQ(unit_fall_offset[slot], c.offset) << c.what;
  }
}

TEST_F(FacWaves, IdsWrapFrom255To1) {
  fac_next_net_id = 254;
  int32_t a = fac_spawn_enemy(5, 20.0f, 20.0f, 0), b = fac_spawn_enemy(5, 20.0f, 20.0f, 0);
  EXPECT_EQ(fac_enemy_net_id[a], 255);
  EXPECT_EQ(fac_enemy_net_id[b], 1);
}

TEST_F(FacWaves, RulesOfZeroOrLessAreTakenAsGivenWhileTheModeStaysSound) {
  const int32_t idx[] = {256, 257, 258, 259, 260, 262, 263, 264, 265, 277, 278, 279};
  for (int32_t v : {0, -7}) {
    SetUp();
    for (int32_t i : idx) data_rules[i] = v;
    for (int32_t w = 0; w < 6; w++) EXPECT_GE(fac_wave_size(w), 1) << v;
    EXPECT_GE(fac_surv_wave_size(1), 1);
    EXPECT_EQ(fac_enemy_hit_damage(4, 0.5f, 5.0f, 0), 0.0f) << v << ": the machines do no harm, and never heal";
    boss_ready();
    fac_update_waves(DT);
    ASSERT_GE(fac_boss_slot, 0);
    EXPECT_EQ(battle_units[fac_boss_slot].hp, 1) << v << ": a boss of no health multiple has one point";
    for (float a : fac_boss_armour) EXPECT_EQ(a, 1.0f) << v << ": plates that a shot can still break";
  }
  for (int32_t i : idx) data_rules[i] = 0;
  data_rules[262] = 1000;  // a wave larger than the slots would never start
  EXPECT_EQ(fac_wave_size(0), BATTLE_UNIT_SLOTS);
  data_rules[262] = 0;
}

// Rules values of any size, at every difficulty and number of players: a standard wave's size
// and a machine's health (a late wave's and the boss's) are what their formulas give in exact
// integers, held to 1..40 machines and 1..1,000,000 points.
TEST_F(FacWaves, RulesValuesOfAnySizeGiveTheFormulasHeldToTheirCaps) {
  using Exact = __int128;
  auto held = [](Exact v, int64_t lo, int64_t hi) { return (int64_t)(v < lo ? lo : v > hi ? hi : v); };
  const int32_t values[] = {100000000, INT32_MAX, INT32_MIN, -1, 0};
  for (int32_t v : values) {
    for (int32_t i : {256, 262, 263, 264, 1126, 1127, 1182, 1183}) data_rules[i] = v;
    for (int32_t d = 1; d <= 4; d++) {
      for (int32_t players = 1; players <= 4; players++) {
        fac_difficulty = d;
        fac_coop_on = players > 1;
        fac_player_count = players;
        const Exact dp = (Exact)(d - 1) * v + 100, cp = (Exact)(players - 1) * v + 100;
        for (int32_t w = 0; w < 6; w++) {
          Exact n = ((Exact)w * v / 10 + v) * dp / 100 * cp / 100;
          EXPECT_EQ(fac_wave_size(w), held(n, 1, BATTLE_UNIT_SLOTS)) << v << " d" << d << " p" << players << " w" << w;
        }
        battle_unit_count = 0;
        for (int32_t kind : {14, (int32_t)FAC_BOSS_KIND}) {
          Exact h = kind == FAC_BOSS_KIND ? (Exact)v : ((Exact)7 * v * 11 + 1100) / 100;
          Exact hp = cp * (dp * data_unit_types[kind].hp * h / 100) / 100;
          int32_t slot = fac_spawn_enemy(kind, 20.0f, 20.0f, kind == FAC_BOSS_KIND ? 0 : 8);
          ASSERT_GE(slot, 0);
          EXPECT_EQ(battle_units[slot].max_hp, held(hp, 1, 1000000)) << v << " d" << d << " p" << players << " kind " << kind;
        }
      }
    }
  }
  fac_difficulty = 1;
  fac_coop_on = 0;
  fac_player_count = 1;
}

TEST_F(FacWaves, ADormantMachineWakesOnTheSpotWhenShotAndAStepAheadWhenApproached) {
  ASSERT_GE(fac_dormant_count, 2);
  const Unit d0 = fac_dormant[0], d1 = fac_dormant[1];
  int32_t shot = fac_wake_machine(0, 1);
  ASSERT_GE(shot, 0);
  EXPECT_FLOAT_EQ(battle_units[shot].pos_x, d0.pos_x);
  EXPECT_FLOAT_EQ(battle_units[shot].pos_z, d0.pos_z);
  EXPECT_EQ(fac_enemy_group[shot], 0);
  EXPECT_EQ(fac_wake_machine(0, 1), -1);  // once only
  // The player walks up to the second: it steps 1.3 out of its alcove.
  fac_player_x = d1.pos_x + 3.0f * math_sin(d1.facing);
  fac_player_z = d1.pos_z + 3.0f * math_cos(d1.facing);
  fac_gather_targets();
  fac_wake_dormant();
  EXPECT_EQ(fac_dormant_woken[1], 1);
  int32_t s1 = -1;
  for (int32_t i = 0; i < battle_unit_count; i++)
    if (math_fabs(battle_units[i].pos_x - (d1.pos_x + 1.3f * math_sin(d1.facing))) < 1e-4f &&
        math_fabs(battle_units[i].pos_z - (d1.pos_z + 1.3f * math_cos(d1.facing))) < 1e-4f)
      s1 = i;
  ASSERT_GE(s1, 0);
  EXPECT_FLOAT_EQ(battle_units[s1].facing, d1.facing);
  EXPECT_EQ(battle_units[s1].name_index, d1.name_index);
}

TEST_F(FacWaves, SurvivalWavesCycleTheirGroupsAndRecordTheWaveNumber) {
  fac_surv = 1;
  fac_surv_waves[0] = 5;
  fac_wave_count = 250;
  int32_t seen = 0;
  for (int32_t frame = 0; frame < 60 * 400 && fac_wave < 10; frame++) {
    fac_update_survival_waves(1.0f / 60.0f);
    for (int32_t i = 0; i < battle_unit_count; i++)
      if (battle_units[i].alive) fac_kill_enemy(i), seen++;
    for (int32_t i = 0; i < battle_unit_count; i++) battle_units[i].dead_time += 1.0f / 60.0f;
  }
  EXPECT_EQ(fac_wave, 10);
  EXPECT_EQ(fac_surv_waves[1], 13);  // the ninth wave (number 5 + 8) reused group 1
  EXPECT_EQ(fac_surv_waves[2], 14);
  EXPECT_EQ(fac_surv_waves[3], 7);
  EXPECT_EQ(fac_waves_cleared, 10);
  EXPECT_EQ(fac_kills, seen);
}

}  // namespace
