// The humanoid skeleton: the standing stance without a pose, crouching, the legs' reach, the
// spine's limits, limb lengths from a live pose, the device raise and the bed stance.
#include <gtest/gtest.h>

#include <cmath>

#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/anim_units.h"
#include "scene/figure.h"

using anim_test::place_unit;
using anim_test::run_frames;

namespace {

float dist(Vec3 a, Vec3 b) { return vec3_length(vec3_sub(a, b)); }

// The kit's matrix at a unit's foot point, turned to its facing, scale 1.
void place_model(const Unit* u) {
  mdl_identity();
  mdl_translate(u->pos_x, 0.0f, u->pos_z);
  mdl_rotate_y(u->facing);
}

}  // namespace

TEST(AnimSkeleton, StandingWithoutAPose) {
  game_state = MENU;
  Unit* u = place_unit(0, 1, 3.5f, 3.5f);
  u->name_index = 1;
  place_model(u);
  SoldierFrame f;
  anim_skeleton(u, nullptr, 1.0f, 0, &f);
  // The left foot 0.07 ahead, the right 0.07 behind, 0.13 b W/100 to each side; the ankles sit
  // 0.07 above the boot's centre, which is 0.07 up.
  EXPECT_NEAR(f.ankle[0].x, -0.13f, 1e-5f);
  EXPECT_NEAR(f.ankle[0].z, 0.07f, 1e-5f);
  EXPECT_NEAR(f.ankle[1].x, 0.13f, 1e-5f);
  EXPECT_NEAR(f.ankle[1].z, -0.07f, 1e-5f);
  EXPECT_NEAR(f.ankle[0].y, 0.14f, 1e-5f);
  // The pelvis at 0.862, give or take the breath.
  EXPECT_NEAR(f.pelvis_point.y, 0.862f, 0.0031f);
  // The legs and arms keep their lengths.
  for (int32_t i = 0; i < 2; i++) {
    EXPECT_NEAR(dist(f.hip[i], f.knee[i]), 0.378f, 1e-4f);
    EXPECT_NEAR(dist(f.knee[i], f.ankle[i]), 0.378f, 1e-4f);
    // The hanging hands lie beyond the arms' reach: the arms are straight, both halves alike.
    EXPECT_NEAR(dist(f.shoulder[i], f.elbow[i]), dist(f.elbow[i], f.hand_point[i]), 1e-4f);
    EXPECT_GE(dist(f.shoulder[i], f.elbow[i]), 0.272f - 1e-4f);
    EXPECT_GT(vec3_dot(f.foot_dir[i], vec3_make(0.0f, 0.0f, 1.0f)), 0.5f);  // knees bend forward
  }
  EXPECT_GT(f.head_point.y, f.neck_point.y);
  EXPECT_GT(f.neck_point.y, f.pelvis_point.y);
}

TEST(AnimSkeleton, CrouchByClassAndHunker) {
  game_state = MENU;
  struct Case {
    int32_t kind, hunker;
    float aim, pelvis;
  } cases[] = {
      {1, 0, 0.0f, 0.862f},             // no crouch
      {2, 0, 0.0f, 0.862f - 0.03f},     // class 2 walks with a 10 % crouch
      {1, 1, 0.0f, 0.862f - 0.3f},      // a hunkering unit crouches fully
      {1, 1, 0.8f, 0.862f - 0.3f * 0.4f},  // ... less while it aims
  };
  for (const Case& c : cases) {
    Unit* u = place_unit(0, c.kind, 3.5f, 3.5f);
    u->hunker = c.hunker;
    u->aim_blend = c.aim;
    place_model(u);
    SoldierFrame f;
    anim_skeleton(u, nullptr, 1.0f, 0, &f);
    EXPECT_NEAR(f.pelvis_point.y, c.pelvis, 0.0031f) << c.kind << " " << c.hunker << " " << c.aim;
  }
}

TEST(AnimSkeleton, FeetOutOfReachDropThePelvis) {
  game_state = MENU;
  Unit* u = place_unit(0, 1, 10.5f, 10.5f);
  UnitPose p;
  anim_test::standing_pose(&p, u);
  struct Case {
    float spread;
    bool floor;
  } cases[] = {{0.5f, false}, {3.0f, true}};
  for (const Case& c : cases) {
    p.foot[0] = vec3_make(10.5f - c.spread, 0.0f, 10.5f + c.spread);
    p.foot[1] = vec3_make(10.5f + c.spread, 0.0f, 10.5f - c.spread);
    place_model(u);
    SoldierFrame f;
    anim_skeleton(u, &p, 1.0f, 0, &f);
    EXPECT_GE(f.pelvis_point.y, 0.34f);
    if (c.floor) {
      EXPECT_FLOAT_EQ(f.pelvis_point.y, 0.34f);
    } else {
      EXPECT_LT(f.pelvis_point.y, 0.862f - 0.05f);
      for (int32_t i = 0; i < 2; i++) EXPECT_LE(dist(f.hip[i], f.ankle[i]), 0.7481f + 0.02f) << i;
    }
  }
}

TEST(AnimSkeleton, SpineStaysWithinItsLimits) {
  game_state = MENU;
  Unit* u = place_unit(0, 1, 10.5f, 10.5f);
  UnitPose p;
  anim_test::standing_pose(&p, u);
  struct Case {
    float lean_fwd, lean_side, pitch, roll;
  } cases[] = {{5.0f, 5.0f, 1.1f, 0.5f}, {-5.0f, -5.0f, -0.5f, -0.5f}};
  for (const Case& c : cases) {
    p.lean_fwd = c.lean_fwd;
    p.lean_side = c.lean_side;
    place_model(u);
    SoldierFrame f;
    anim_skeleton(u, &p, 1.0f, 0, &f);
    Vec3 spine = vec3_sub(f.neck_point, f.pelvis_point);
    EXPECT_NEAR(spine.z, 0.37f * std::sin(c.pitch), 1e-5f);
    EXPECT_NEAR(spine.x, 0.37f * std::sin(c.roll), 1e-5f);
  }
}

TEST(AnimSkeleton, WalkingPoseKeepsLimbLengths) {
  game_state = PLAY;
  Unit* u = place_unit(0, 18, 5.5f, 5.5f);
  run_frames(u, 10);
  for (int32_t frame = 0; frame < 90; frame++) {
    UnitPose* p = run_frames(u, 1, 0.0f, 2.5f);
    ASSERT_NE(p, nullptr);
    u->track_phase += 0.2f;
    u->move_blend = 1.0f;
    place_model(u);
    SoldierFrame f;
    anim_skeleton(u, p, 1.0f, 0, &f);
    for (int32_t i = 0; i < 2; i++) {
      // Thigh and shin keep their length while the foot is within reach of the hip.
      if (dist(f.hip[i], f.ankle[i]) < 0.75f) {
        ASSERT_NEAR(dist(f.hip[i], f.knee[i]), 0.378f, 1e-4f) << frame;
        ASSERT_NEAR(dist(f.knee[i], f.ankle[i]), 0.378f, 1e-4f) << frame;
      }
      ASSERT_TRUE(anim_test::finite3(f.hand_point[i]));
    }
  }
  EXPECT_GT(anim_poses[0].run, 0.5f);
}

TEST(AnimSkeleton, DeviceRaisedWhileUsed) {
  game_state = PLAY;
  Unit* u = place_unit(2, 1, 5.5f, 5.5f, 10);  // item 10 is a device
  place_model(u);
  SoldierFrame rest, used;
  anim_skeleton(u, nullptr, 1.0f, 0, &rest);
  unit_use_pulse[2] = 0.5f;  // half way through the use
  anim_skeleton(u, nullptr, 1.0f, 0, &used);
  // At rest the device hangs low at the side, in use it is pushed up and forward.
  EXPECT_LT(rest.grip.translation.x, -0.2f);
  EXPECT_GT(used.grip.translation.z, rest.grip.translation.z + 0.1f);
  EXPECT_GT(used.grip.translation.y, rest.grip.translation.y + 0.1f);
  // The left hand holds the device itself.
  EXPECT_NEAR(dist(used.hand_point[0], used.grip.translation), 0.0f, 1e-6f);
}

TEST(AnimSkeleton, BedStance) {
  game_state = BASE;
  anim_pose_static = 1;
  Unit* u = place_unit(0, 1, 0.0f, 0.0f);
  u->hunker = 0;
  mdl_identity();
  SoldierFrame f;
  anim_skeleton(u, nullptr, 1.0f, 0, &f);
  const float b = 1.0f;
  for (int32_t i = 0; i < 2; i++) {
    float side = i == 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(f.hand_point[i].x, side * 0.27f * b, 1e-6f);
    EXPECT_NEAR(f.hand_point[i].y, f.pelvis_point.y - 0.04f, 1e-6f);
    Vec3 mid = vec3_scale(vec3_add(f.shoulder[i], f.hand_point[i]), 0.5f);
    EXPECT_NEAR(f.elbow[i].x, mid.x + side * 0.02f, 1e-6f);
  }
  EXPECT_NEAR(f.pelvis_point.y, 0.862f, 1e-6f);  // no breath, no crouch
  anim_pose_static = 0;
}
