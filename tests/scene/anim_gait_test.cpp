// The gait sub-step and the limb solve: limbs meet reachable targets and straighten toward
// unreachable ones, a walk starts with the trailing foot, a standing figure shuffles only when
// it turns far enough, four legs never lift two neighbours, and the root follows the unit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "factory/factory.h"
#include "scene/anim.h"
#include "scene/anim_units.h"

using anim_test::place_unit;
using anim_test::run_frames;

namespace {

float dist(Vec3 a, Vec3 b) { return vec3_length(vec3_sub(a, b)); }

}  // namespace

TEST(AnimGait, LimbMeetsReachableTargets) {
  std::mt19937 rng(27);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float seg = 0.378f;
  for (int32_t i = 0; i < 2000; i++) {
    Vec3 a = vec3_make(unit(rng), unit(rng), unit(rng));
    Vec3 dir = vec3_normalize(vec3_make(unit(rng), unit(rng), unit(rng)));
    float reach = 2.0f * seg * (0.02f + 0.97f * (unit(rng) * 0.5f + 0.5f));
    Vec3 b = vec3_add(a, vec3_scale(dir, reach));
    Vec3 hint = vec3_make(unit(rng), unit(rng), unit(rng));
    Vec3 bend;
    Vec3 j = anim_ik_joint(a, &b, seg, &hint, &bend);
    ASSERT_NEAR(dist(a, j), seg, 1e-4f) << i;
    ASSERT_NEAR(dist(j, b), seg, 1e-4f) << i;
    ASSERT_NEAR(vec3_length(bend), 1.0f, 1e-4f);
    ASSERT_NEAR(vec3_dot(bend, dir), 0.0f, 1e-4f);
  }
}

TEST(AnimGait, LimbBendsTowardTheHint) {
  Vec3 hip = vec3_make(0.0f, 0.9f, 0.0f), ankle = vec3_make(0.0f, 0.14f, 0.0f);
  Vec3 forward = vec3_make(0.0f, 0.12f, 1.0f);
  Vec3 bend;
  Vec3 knee = anim_ik_joint(hip, &ankle, 0.378f, &forward, &bend);
  EXPECT_GT(knee.z, 0.0f);
  EXPECT_NEAR(bend.z, 1.0f, 1e-5f);
}

TEST(AnimGait, UnreachableTargetGivesANearlyStraightLimb) {
  Vec3 a = vec3_make(1.0f, 2.0f, 3.0f), b = vec3_make(1.0f, 2.0f, 4.5f);  // 1.5 apart, reach 0.756
  Vec3 hint = vec3_make(0.0f, 1.0f, 0.0f);
  Vec3 j = anim_ik_joint(a, &b, 0.378f, &hint, nullptr);
  EXPECT_NEAR(j.x, 1.0f, 1e-6f);
  EXPECT_NEAR(j.y, 2.02f, 1e-6f);
  EXPECT_NEAR(j.z, 3.75f, 1e-6f);
  // The same target on itself: no division by a zero length.
  Vec3 k = anim_ik_joint(a, &a, 0.378f, &hint, nullptr);
  EXPECT_TRUE(anim_test::finite3(k));
  EXPECT_NEAR(dist(a, k), 0.378f, 1e-5f);
}

TEST(AnimGait, HintAlongTheLimbStillKeepsBothLengths) {
  // A hint with no side to it falls back to bending toward +z, square to the limb.
  Vec3 a = vec3_make(0.0f, 0.0f, 0.0f), b = vec3_make(0.0f, 0.3f, 0.3f);
  Vec3 hint = vec3_make(0.0f, 1.0f, 1.0f), bend;
  Vec3 j = anim_ik_joint(a, &b, 0.378f, &hint, &bend);
  EXPECT_NEAR(dist(a, j), 0.378f, 1e-5f);
  EXPECT_NEAR(dist(j, b), 0.378f, 1e-5f);
  EXPECT_GT(bend.z, 0.0f);
  // A limb straight along z bends toward +x instead.
  Vec3 c = vec3_make(0.0f, 0.0f, 0.5f), along = vec3_make(0.0f, 0.0f, 1.0f);
  Vec3 jz = anim_ik_joint(a, &c, 0.378f, &along, &bend);
  EXPECT_NEAR(bend.x, 1.0f, 1e-5f);
  EXPECT_NEAR(dist(a, jz), 0.378f, 1e-5f);
}

TEST(AnimGait, WalkStartsWithTheTrailingFoot) {
  game_state = PLAY;
  // The foot set back from its rest spot lifts first, on either side.
  struct Case {
    int32_t back;
  } cases[] = {{0}, {1}};
  for (const Case& c : cases) {
    Unit* u = place_unit(0, 1, 10.5f, 10.5f);
    UnitPose p;
    anim_test::standing_pose(&p, u);
    p.foot[c.back].z -= 0.15f;
    int32_t lifted = -1;
    float z = 10.5f;
    for (int32_t i = 0; i < 60 && lifted < 0; i++) {
      z += 3.0f / 60.0f;
      anim_pose_step(&p, u, 2, ANIM_MODE_HUMANOID, 1.0f, 10.5f, z, 0.0f, 1.0f / 60.0f);
      for (int32_t leg = 0; leg < 2; leg++)
        if (p.step[leg] >= 0.0f && lifted < 0) lifted = leg;
    }
    EXPECT_EQ(lifted, c.back);
    EXPECT_EQ(p.gait_started, 1);
  }
}

TEST(AnimGait, StandingTurnShufflesOnlyPastTheThreshold) {
  game_state = PLAY;
  struct Case {
    float crouch;
    int32_t turns;
  } cases[] = {{0.0f, 0}, {0.5f, 1}};
  for (const Case& c : cases) {
    Unit* u = place_unit(0, 1, 10.5f, 10.5f);
    UnitPose p;
    anim_test::standing_pose(&p, u);
    p.crouch = c.crouch;
    float before = p.hips_yaw;
    anim_pose_step(&p, u, 2, ANIM_MODE_HUMANOID, 1.0f, 10.5f, 10.5f, 0.3f, 0.01f);
    EXPECT_EQ(p.turning, c.turns);
    if (c.turns) {
      EXPECT_NEAR(p.hips_yaw - before, 7.5f * 0.01f, 1e-5f);  // at most (7.5 - 3w) rad/s, w = 0
    } else {
      EXPECT_EQ(p.hips_yaw, before);
    }
  }
}

TEST(AnimGait, FourLegsNeverLiftNeighboursWhileStanding) {
  game_state = PLAY;
  Unit* u = place_unit(5, 12, 10.5f, 10.5f);  // four legs
  UnitPose p;
  anim_pose_reset(&p, u, 0, 4, ANIM_MODE_MACHINE, 1.0f, 0.0f);
  p.fresh = 0;
  // Displace every foot so that all of them want to step, then turn on the spot.
  for (int32_t leg = 0; leg < 4; leg++) p.foot[leg].x += 0.3f;
  for (int32_t i = 0; i < 240; i++) {
    anim_pose_step(&p, u, 4, ANIM_MODE_MACHINE, 1.0f, 10.5f, 10.5f, 0.01f * (float)i, 1.0f / 60.0f);
    int32_t swinging = 0;
    for (int32_t leg = 0; leg < 4; leg++) {
      if (p.step[leg] < 0.0f) continue;
      swinging++;
      ASSERT_LT(p.step[(leg + 1) % 4], 0.0f) << "frame " << i;
    }
    ASSERT_LE(swinging, 2);
  }
}

TEST(AnimGait, TwoLegsLiftOneAtATimeWhileStanding) {
  game_state = PLAY;
  Unit* u = place_unit(0, 1, 10.5f, 10.5f);
  UnitPose p;
  anim_test::standing_pose(&p, u);
  p.foot[0].x -= 0.2f;
  p.foot[1].x += 0.2f;
  int32_t stepped = 0;
  for (int32_t i = 0; i < 120; i++) {
    anim_pose_step(&p, u, 2, ANIM_MODE_HUMANOID, 1.0f, 10.5f, 10.5f, 0.0f, 1.0f / 60.0f);
    ASSERT_FALSE(p.step[0] >= 0.0f && p.step[1] >= 0.0f);
    stepped += p.step[0] >= 0.0f || p.step[1] >= 0.0f;
  }
  EXPECT_GT(stepped, 0);
}

TEST(AnimGait, RootTrailsTheUnitButNeverLagsInTheFactory) {
  struct Case {
    uint32_t state;
    bool exact;
  } cases[] = {{PLAY, false}, {FAC, true}};
  for (const Case& c : cases) {
    game_state = c.state;
    Unit* u = place_unit(0, 1, 5.0f, 5.0f);
    UnitPose p;
    anim_pose_reset(&p, u, 0, 2, ANIM_MODE_HUMANOID, 1.0f, 0.0f);
    float z = 5.0f;
    for (int32_t i = 0; i < 30; i++) {
      z += 0.1f;
      anim_pose_step(&p, u, 2, ANIM_MODE_HUMANOID, 1.0f, 5.0f, z, 0.0f, 1.0f / 60.0f);
      if (c.exact) {
        ASSERT_EQ(p.root_z, z);
      } else {
        ASSERT_LT(p.root_z, z);
        ASSERT_LE(z - p.root_z, 0.4f + 1e-5f);
      }
    }
    EXPECT_GT(p.run, 0.5f);
  }
}

TEST(AnimGait, GroundOffsetIgnoresCliffs) {
  game_state = MENU;  // no battle ground: height 0
  EXPECT_EQ(anim_ground_offset(3.0f, 3.0f, -0.3f), 0.3f);
  EXPECT_EQ(anim_ground_offset(3.0f, 3.0f, -0.6f), 0.0f);
  EXPECT_EQ(anim_ground_offset(3.0f, 3.0f, 0.6f), 0.0f);
}

TEST(AnimGait, LeglessFigureOnlyMovesItsBody) {
  game_state = PLAY;
  Unit* u = place_unit(0, 5, 5.0f, 5.0f);
  UnitPose p;
  anim_pose_reset(&p, u, -1, 0, ANIM_MODE_MACHINE, 1.0f, 0.0f);
  for (int32_t i = 0; i < 20; i++) anim_pose_step(&p, u, 0, ANIM_MODE_MACHINE, 1.0f, 5.0f, 6.0f, 0.0f, 1.0f / 60.0f);
  EXPECT_GT(p.root_z, 5.0f);
  EXPECT_EQ(p.gait_phase, 0.0f);
  EXPECT_EQ(p.gait_started, 0);
  // A zero-length step does nothing at all.
  UnitPose copy = p;
  anim_pose_step(&p, u, 0, ANIM_MODE_MACHINE, 1.0f, 9.0f, 9.0f, 1.0f, 0.0f);
  EXPECT_EQ(std::memcmp(&copy, &p, sizeof(UnitPose)), 0);
}
