// The factory machines' AI: the distance field from the targets, the walk straight at a target
// in the same cell, a rifle machine backing away, strafing or following the field by distance,
// the firing range, a melee machine that cannot reach a player on a high box, the damage figures
// of the boss and the spread gun, and the spiral that frees a machine stuck in a box.
#include <gtest/gtest.h>

#include "core/math.h"
#include "factory/fight.h"
#include "fight_fixture.h"

namespace {

struct FacEnemyAiTest : ::testing::Test {
  void SetUp() override { fac_test_open_hall(); }
  // A machine that keeps its view of the target for the test (no new choice of target).
  int32_t machine(int32_t kind, float x, float z, float sees) {
    int32_t slot = fac_test_machine(kind, x, z);
    fac_enemy_ai[slot].retarget_timer = 100.0f;
    fac_enemy_ai[slot].sees = sees;
    fac_enemy_ai[slot].attack_timer = 100.0f;
    return slot;
  }
  void step(float dt) {
    fac_gather_targets();
    fac_update_enemies(dt);
  }
};

TEST_F(FacEnemyAiTest, TheFieldSeedsASharedCellOnceAndAMachineInItWalksStraight) {
  fac_gather_targets();
  fac_target_x[1] = fac_player_x + 0.5f;  // a second target in the player's cell
  fac_target_z[1] = fac_player_z;
  fac_target_y[1] = 1.5f;
  fac_target_tag[1] = -2;
  fac_target_count = 2;
  fac_update_bfs();
  int32_t zeros = 0;
  for (uint8_t v : fac_bfs_field) zeros += v == 0;
  EXPECT_EQ(zeros, 1);
  int32_t c = fac_walk_cell(fac_player_z) * FAC_GRID + fac_walk_cell(fac_player_x);
  EXPECT_EQ(fac_bfs_field[c + 1], 1);
  EXPECT_EQ(fac_bfs_field[c + 2], 2);
  EXPECT_EQ(fac_bfs_field[0], 255);  // the solid border is never reached
  // In the target's own cell there is no better neighbour: straight at it until 0.8 away.
  int32_t near = machine(10, fac_player_x + 1.0f, fac_player_z, 0.0f);
  fac_enemy_ai[near].target = 5;  // beyond the list: falls back to the first entry
  step(0.05f);
  EXPECT_EQ(fac_enemy_ai[near].target, 0);
  EXPECT_LT(battle_units[near].pos_x, fac_player_x + 1.0f);
  battle_units[near].pos_x = fac_player_x + 0.7f;
  step(0.05f);
  EXPECT_FLOAT_EQ(battle_units[near].pos_x, fac_player_x + 0.7f);
}

TEST_F(FacEnemyAiTest, ARifleMachineBacksAwayStrafesOrFollowsTheFieldByDistance) {
  struct Case {
    float d, t;
    float min_change, max_change;  // of the distance to the player after one step
    float side;                    // sign of the sideways step, 0 none
  };
  // Kind 5 carries a rifle (class 0, range 11) and walks 0.33 x 12 units a second.
  const Case cases[] = {
      {4.0f, 1.0f, 0.35f, 0.45f, 0.0f},    // below 0.55 R: back away at full speed
      {8.0f, 1.0f, -0.01f, 0.01f, 1.0f},   // strafe at half speed, one side ...
      {8.0f, 6.0f, -0.01f, 0.01f, -1.0f},  // ... and the other as sin(0.7 t) turns
      {13.0f, 1.0f, -0.45f, -0.35f, 0.0f}, // not below R + 1.5: follow the field
  };
  for (const Case& c : cases) {
    SetUp();
    fac_player_x = fac_player_z = fac_cell_to_world(14);  // a cell centre: the field leads straight
    game_time = c.t;
    int32_t m = machine(5, fac_player_x, fac_player_z + c.d, 1.0f);
    step(0.1f);
    const Unit& u = battle_units[m];
    float dx = u.pos_x - fac_player_x, dz = u.pos_z - fac_player_z;
    float change = math_sqrt(dx * dx + dz * dz) - c.d;
    EXPECT_GE(change, c.min_change) << c.d << " " << c.t;
    EXPECT_LE(change, c.max_change) << c.d << " " << c.t;
    if (c.side != 0.0f) {
      EXPECT_NEAR(dx, c.side * 0.198f, 0.01f) << c.t;
    }
  }
}

TEST_F(FacEnemyAiTest, ARifleMachineAimsUpTo23Point8UnitsAndNoFarther) {
  for (float d : {23.0f, 24.5f}) {
    SetUp();
    int32_t m = machine(5, fac_player_x, fac_player_z + d, 1.0f);
    fac_enemy_ai[m].attack_timer = 5.0f;
    step(0.1f);
    EXPECT_FLOAT_EQ(fac_enemy_ai[m].attack_timer, d < 23.8f ? 4.9f : 5.0f) << d;
  }
  // In range with the timer run out: a shot, a new shot delay, the mark of the local player.
  SetUp();
  int32_t m = machine(5, fac_player_x, fac_player_z + 6.0f, 1.0f);
  fac_enemy_ai[m].attack_timer = 0.05f;
  step(0.1f);
  EXPECT_GE(fac_enemy_ai[m].attack_timer, 0.84f);
  EXPECT_EQ(fac_enemy_ai[m].attack_mark, fac_own_index + 1);
}

TEST_F(FacEnemyAiTest, AMeleeMachineCannotReachAPlayerStandingHigherThanItself) {
  for (float h : {2.0f, 0.0f}) {  // kind 4 stands 1.2 high
    SetUp();
    fac_player_h = h;
    int32_t m = machine(4, fac_player_x, fac_player_z + 1.0f, 1.0f);
    fac_enemy_ai[m].attack_timer = 0.01f;
    step(0.1f);
    if (h > 1.2f) {
      EXPECT_EQ(fac_health, 100.0f);
      EXPECT_FLOAT_EQ(fac_enemy_ai[m].attack_timer, 0.01f);
    } else {
      EXPECT_LT(fac_health, 100.0f);
      EXPECT_FLOAT_EQ(fac_enemy_ai[m].attack_timer, 0.9f);
      EXPECT_EQ(unit_strike[m], 1.0f);
    }
  }
}

TEST_F(FacEnemyAiTest, DamageFiguresOfTheBossAndTheSpreadGun) {
  int32_t rifle = fac_test_item(0), spread = fac_test_item(1);
  const ItemType& s = data_item_types[spread];
  float roll = 0.5f;
  float base = ((float)s.damage_min + roll * (float)(s.damage_max - s.damage_min + 1)) * 0.0001f * 100.0f * 100.0f;
  struct Case {
    float d, factor;
  };
  const Case cases[] = {{0.0f, 2.8f}, {1.2f, 2.5f}, {5.0f, 1.55f}, {9.2f, 0.5f}, {30.0f, 0.5f}};
  for (const Case& c : cases) EXPECT_NEAR(fac_enemy_hit_damage(spread, roll, c.d, 0), base * c.factor, 1e-4f) << c.d;
  // For the same roll the boss deals 1.4 times another machine's damage.
  EXPECT_NEAR(fac_enemy_hit_damage(rifle, roll, 5.0f, 1) / fac_enemy_hit_damage(rifle, roll, 5.0f, 0), 1.4f, 1e-5f);
  // The difficulty raises it by its percent.
  fac_difficulty = 3;
  float hard = fac_enemy_hit_damage(rifle, roll, 5.0f, 0);
  fac_difficulty = 1;
  EXPECT_NEAR(hard / fac_enemy_hit_damage(rifle, roll, 5.0f, 0), 1.4f, 1e-5f);  // 2 x 20 % more
}

TEST_F(FacEnemyAiTest, AMachineStuckInABoxIsFreedByTheSpiral) {
  fac_add_box(40.0f, 50.0f, 0.6f, 0.6f, 2.0f, FAC_BOX_SOLID);
  int32_t m = fac_test_machine(5, 40.0f, 50.0f);
  Unit* u = &battle_units[m];
  fac_unstick_unit(u);
  EXPECT_TRUE(fac_is_free(u->pos_x, u->pos_z, 0.0f, 0.5f));
  // Nowhere free within the spiral: it stays.
  fac_add_box(40.0f, 50.0f, 5.0f, 5.0f, 2.0f, FAC_BOX_SOLID);
  u->pos_x = 40.0f;
  u->pos_z = 50.0f;
  fac_unstick_unit(u);
  EXPECT_EQ(u->pos_x, 40.0f);
  EXPECT_EQ(u->pos_z, 50.0f);
}

}  // namespace
