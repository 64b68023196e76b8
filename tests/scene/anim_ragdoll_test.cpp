// The ragdoll fall: the push (along a recent hit, else backwards), the time cap and the
// settling, bones that keep their lengths, the walls of the battle map, and no NaN over
// thousands of random steps.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "battle/grid.h"
#include "scene/anim.h"
#include "scene/anim_units.h"
#include "scene/fx.h"

using anim_test::place_unit;
using anim_test::run_frames;

namespace {

// Kills a standing unit at the current game time and lets it fall for `seconds`.
UnitPose* fall_for(Unit* u, float seconds) {
  u->alive = 0;
  u->dead_time = 0.001f;
  UnitPose* p = nullptr;
  int32_t frames = (int32_t)(seconds * 60.0f);
  for (int32_t i = 0; i < frames; i++) {
    game_time += 1.0f / 60.0f;
    u->dead_time += 1.0f / 60.0f;
    p = anim_unit_pose(u, 0, ANIM_MODE_HUMANOID, 1.0f);
  }
  return p;
}

Vec3 body_centre(const UnitPose* p) {
  Vec3 c = vec3_make(0.0f, 0.0f, 0.0f);
  for (int32_t j = 0; j < ANIM_JOINTS; j++) c = vec3_add(c, p->joint[j]);
  return vec3_scale(c, 1.0f / (float)ANIM_JOINTS);
}

float bone_length(const UnitPose* p, int32_t i) {
  return vec3_length(vec3_sub(p->joint[anim_bone_pairs[i][1]], p->joint[anim_bone_pairs[i][0]]));
}

}  // namespace

TEST(AnimRagdoll, ConstantTables) {
  int32_t bones = 0, spacing = 0, radius = 0;
  for (const auto& b : anim_bone_pairs) bones += b[0] * 13 + b[1];
  for (const auto& s : anim_joint_spacing) spacing += s[0] * 169 + s[1] * 13 + s[2];
  for (uint8_t r : anim_joint_radius) radius += r;
  EXPECT_EQ(bones, 741);
  EXPECT_EQ(spacing, 10324);
  EXPECT_EQ(radius, 116);
}

TEST(AnimRagdoll, PersonFallsBackwardsWithoutAHit) {
  game_state = PLAY;
  Unit* u = place_unit(0, 1, 12.5f, 12.5f);
  run_frames(u, 20);
  Vec3 start = vec3_make(u->pos_x, 0.0f, u->pos_z);
  UnitPose* p = fall_for(u, 1.5f);
  ASSERT_EQ(p->fallen, 1);
  Vec3 moved = vec3_sub(body_centre(p), start);
  moved.y = 0.0f;
  EXPECT_LT(moved.z, -0.1f);  // facing +z, it went back
  EXPECT_LT(p->joint[ANIM_J_HEAD].y, 0.6f);  // and lies down
}

TEST(AnimRagdoll, RecentHitThrowsAlongItsDirection) {
  game_state = PLAY;
  Unit* u = place_unit(1, 1, 12.5f, 12.5f);
  run_frames(u, 20);
  Vec3 start = vec3_make(u->pos_x, 0.0f, u->pos_z);
  fx_hit_note(1, MATH_HALF_PI, 0.5f);  // pushed toward +x; the strength is raised to 0.9
  UnitPose* p = fall_for(u, 1.0f);
  Vec3 moved = vec3_sub(body_centre(p), start);
  EXPECT_GT(moved.x, 0.1f);
  EXPECT_GT(moved.x, std::fabs(moved.z));
}

TEST(AnimRagdoll, FallEndsWithinTheTimeCap) {
  game_state = PLAY;
  Unit* u = place_unit(0, 2, 12.5f, 12.5f);
  run_frames(u, 20);
  u->alive = 0;
  u->dead_time = 0.001f;
  game_time += 1.0f / 60.0f;
  UnitPose* p = anim_unit_pose(u, 0, ANIM_MODE_HUMANOID, 1.0f);
  ASSERT_EQ(p->fallen, 1);
  // The fall time jumps to 5 s in one frame: simulated up to 2.7 s in that draw.
  game_time += 5.0f;
  u->dead_time = 5.0f;
  anim_unit_pose(u, 0, ANIM_MODE_HUMANOID, 1.0f);
  EXPECT_LE(p->fall_time, 2.7f);
  EXPECT_GT(p->fall_time, 2.7f - 1.0f / 60.0f - 1e-4f);
  // From 2.5 s on the body does not move, however long it lies.
  UnitPose settled = *p;
  game_time += 3.0f;
  u->dead_time = 8.0f;
  anim_unit_pose(u, 0, ANIM_MODE_HUMANOID, 1.0f);
  for (int32_t j = 0; j < ANIM_JOINTS; j++) {
    EXPECT_EQ(p->joint[j].x, settled.joint[j].x);
    EXPECT_EQ(p->joint[j].y, settled.joint[j].y);
    EXPECT_EQ(p->joint[j].z, settled.joint[j].z);
  }
  // Every joint rests on or above the ground by its radius.
  for (int32_t j = 0; j < ANIM_JOINTS; j++) EXPECT_GE(p->joint[j].y, anim_joint_radius[j] * 0.01f - 1e-5f);
}

TEST(AnimRagdoll, BonesKeepTheirLengths) {
  game_state = PLAY;
  Unit* u = place_unit(0, 0, 12.5f, 12.5f);
  run_frames(u, 20);
  UnitPose* p = fall_for(u, 3.0f);
  // Seven relaxation passes a step hold every bone within 2 % of its rest length.
  for (int32_t i = 0; i < ANIM_BONES; i++)
    EXPECT_NEAR(bone_length(p, i), p->bone_rest[i], 0.02f * p->bone_rest[i]) << "bone " << i;
}

TEST(AnimRagdoll, BlockedTestByStateAndCell) {
  Unit u = {};
  u.pos_x = 5.5f;
  u.pos_z = 5.5f;
  battle_grid.kind[5 * BATTLE_GRID + 6] = BMAP_HIGH;  // cell (6, 5)
  battle_grid.kind[5 * BATTLE_GRID + 4] = BMAP_LOW;   // cell (4, 5)
  battle_grid.kind[5 * BATTLE_GRID + 5] = BMAP_HIGH;  // the unit's own cell
  struct Case {
    uint32_t state;
    float x, y, z;
    int32_t blocked;
  } cases[] = {
      {PLAY, 6.5f, 1.0f, 5.5f, 1},  {PLAY, 6.5f, 2.0f, 5.5f, 0},  {PLAY, 4.5f, 0.5f, 5.5f, 1},
      {PLAY, 4.5f, 0.8f, 5.5f, 0},  {PLAY, 5.5f, 0.1f, 5.5f, 0},  {PLAY, 7.5f, 0.1f, 5.5f, 0},
      {LOSE, 6.5f, 1.0f, 5.5f, 1},  {BASE, 6.5f, 1.0f, 5.5f, 0},  {MENU, 6.5f, 1.0f, 5.5f, 0},
  };
  for (const Case& c : cases) {
    game_state = c.state;
    EXPECT_EQ(anim_ragdoll_blocked(&u, c.x, c.y, c.z), c.blocked) << c.state << " " << c.x << " " << c.y;
  }
}

TEST(AnimRagdoll, WallHoldsTheBodyOut) {
  game_state = PLAY;
  // A wall row right behind the unit: it falls backwards against it.
  for (int32_t x = 0; x < BATTLE_GRID; x++) battle_grid.kind[11 * BATTLE_GRID + x] = BMAP_HIGH;
  Unit* u = place_unit(0, 1, 12.5f, 12.5f);
  run_frames(u, 20);
  UnitPose* p = fall_for(u, 3.0f);
  for (int32_t j = 0; j < ANIM_JOINTS; j++) {
    int32_t blocked = anim_ragdoll_blocked(u, p->joint[j].x, p->joint[j].y, p->joint[j].z);
    // A joint may lie over the wall only well above it.
    EXPECT_TRUE(!blocked) << "joint " << j << " z " << p->joint[j].z << " y " << p->joint[j].y;
  }
}

TEST(AnimRagdoll, NoNaNOverTenThousandRandomSteps) {
  game_state = PLAY;
  std::mt19937 rng(2027);
  std::uniform_real_distribution<float> r01(0.0f, 1.0f);
  // Scattered walls and low obstacles.
  for (int32_t i = 0; i < BATTLE_CELLS; i++) {
    float v = r01(rng);
    battle_grid.kind[i] = v < 0.15f ? BMAP_HIGH : v < 0.3f ? BMAP_LOW : BMAP_FREE;
  }
  int32_t steps = 0;
  for (int32_t fall = 0; steps < 10000; fall++) {
    int32_t slot = fall % 8;
    int32_t kind = (int32_t[]){0, 1, 2, 3, 7, 16, 24, 8}[fall % 8];
    Unit* u = place_unit(slot, kind, 2.0f + 22.0f * r01(rng), 2.0f + 22.0f * r01(rng));
    u->facing = 6.2832f * r01(rng);
    unit_fall_offset[slot] = 9.0f * r01(rng);
    UnitPose* p = anim_unit_pose(u, 0, ANIM_MODE_HUMANOID, 0.8f + 0.4f * r01(rng));
    p->fresh = 0;
    p->root_vel_x = 8.0f * (r01(rng) - 0.5f);
    p->root_vel_z = 8.0f * (r01(rng) - 0.5f);
    p->hips_yaw = 6.2832f * r01(rng);
    if (r01(rng) < 0.5f) fx_hit_note(slot, 6.2832f * r01(rng), 3.0f * r01(rng));
    u->alive = 0;
    u->dead_time = 0.001f;
    while (u->dead_time < 2.8f) {
      float dt = 0.005f + 0.1f * r01(rng);
      game_time += dt;
      u->dead_time += dt;
      float before = p->fall_time;
      anim_unit_pose(u, 0, ANIM_MODE_HUMANOID, 1.0f);
      steps += (int32_t)((p->fall_time - before) * 60.0f + 0.5f);
      for (int32_t j = 0; j < ANIM_JOINTS; j++) {
        ASSERT_TRUE(anim_test::finite3(p->joint[j])) << "fall " << fall << " joint " << j;
        ASSERT_LT(vec3_length(vec3_sub(p->joint[j], vec3_make(u->pos_x, 0.0f, u->pos_z))), 6.0f);
      }
    }
  }
  EXPECT_GE(steps, 10000);
}
