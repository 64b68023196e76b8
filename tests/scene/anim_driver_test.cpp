// The animation driver: which draws rebuild the pose (teleports, kind and variant changes,
// pauses, a second draw that changed something), slots outside the battle, recoil kicks per
// burst and weapon class, and the flinch of a hit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/anim.h"
#include "scene/anim_units.h"
#include "scene/fx.h"

using anim_test::place_unit;
using anim_test::run_frames;

namespace {

// A value the rebuild clears and a sub-step keeps: the travel of the left side.
constexpr float MARK = 123.0f;

bool rebuilt(const UnitPose* p) { return p->track_left < MARK - 10.0f; }

}  // namespace

// Each case starts with no poses, no bursts and the clock at zero, whatever ran before it.
class AnimDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(anim_poses, 0, sizeof anim_poses);
    std::memset(fx_muzzle_slots, 0, sizeof fx_muzzle_slots);
    anim_pose_slot = -1;
    anim_pose_static = 0;
    anim_pose_current = nullptr;
    game_time = 0.0f;
    battle_unit_count = 0;
  }
};

TEST_F(AnimDriver, SlotsAndTheStaticStance) {
  game_state = PLAY;
  Unit* u = place_unit(7, 1, 5.5f, 5.5f);
  EXPECT_EQ(anim_unit_pose(u, 0, 1, 1.0f), &anim_poses[7]);
  EXPECT_EQ(anim_pose_current, &anim_poses[7]);
  // A record kept elsewhere has no pose unless its caller names a slot.
  Unit roster = *u;
  EXPECT_EQ(anim_unit_pose(&roster, 0, 1, 1.0f), nullptr);
  EXPECT_EQ(anim_pose_current, nullptr);
  anim_pose_slot = ANIM_SLOT_WALKER + 1;
  EXPECT_EQ(anim_unit_pose(&roster, 0, 1, 1.0f), &anim_poses[59]);
  anim_pose_slot = 62;
  EXPECT_EQ(anim_unit_pose(&roster, 0, 1, 1.0f), nullptr);
  anim_pose_slot = -1;
  anim_pose_static = 1;
  EXPECT_EQ(anim_unit_pose(u, 0, 1, 1.0f), nullptr);
  EXPECT_EQ(anim_pose_current, nullptr);
  anim_pose_static = 0;
}

TEST_F(AnimDriver, RebuildTriggers) {
  struct Case {
    const char* what;
    float dt;      // time since the last draw
    float moved;   // along x
    int32_t kind;  // the unit's kind at the second draw
    int32_t variant;
    bool rebuild;
  } cases[] = {
      {"a step", 1.0f / 60.0f, 0.05f, 1, 0, false},
      {"a teleport in 0.03 s", 0.03f, 1.5f, 1, 0, true},
      {"1.4 in 0.03 s is a step", 0.03f, 1.4f, 1, 0, false},
      {"a kind change", 1.0f / 60.0f, 0.0f, 2, 0, true},
      {"a variant change", 1.0f / 60.0f, 0.0f, 1, 3, true},
      {"a pause of 0.61 s", 0.61f, 0.0f, 1, 0, true},
      {"a pause of 0.59 s", 0.59f, 0.0f, 1, 0, false},
      {"time running back", -0.1f, 0.0f, 1, 0, true},
  };
  for (const Case& c : cases) {
    game_state = PLAY;
    Unit* u = place_unit(0, 1, 5.5f, 5.5f);
    run_frames(u, 10);
    UnitPose* p = &anim_poses[0];
    p->track_left = MARK;
    game_time += c.dt;
    u->pos_x += c.moved;
    u->kind = c.kind;
    anim_unit_pose(u, c.variant, 1, 1.0f);
    EXPECT_EQ(rebuilt(p), c.rebuild) << c.what;
    EXPECT_EQ(p->kind, c.kind) << c.what;
  }
}

TEST_F(AnimDriver, PauseRebuildsAtRestThenStepsInPlace) {
  game_state = PLAY;
  Unit* u = place_unit(0, 1, 5.5f, 5.5f);
  run_frames(u, 30, 0.0f, 2.0f);  // walking
  game_time += 0.61f;
  UnitPose* p = anim_unit_pose(u, 0, 1, 1.0f);
  EXPECT_EQ(p->fresh, 0);
  EXPECT_EQ(p->root_x, u->pos_x);
  EXPECT_EQ(p->root_z, u->pos_z);
  EXPECT_EQ(p->run, 0.0f);
  for (int32_t leg = 0; leg < 2; leg++) EXPECT_EQ(p->step[leg], -1.0f);
}

TEST_F(AnimDriver, SecondDrawAtTheSameTime) {
  game_state = PLAY;
  Unit* u = place_unit(0, 1, 5.5f, 5.5f);
  run_frames(u, 30);
  UnitPose* p = &anim_poses[0];
  p->track_left = MARK;
  UnitPose before = *p;
  anim_unit_pose(u, 0, 1, 1.0f);
  EXPECT_EQ(std::memcmp(&before, p, sizeof(UnitPose)), 0);  // advanced once only
  struct Change {
    const char* what;
    float dx, facing, crouch;
  } changes[] = {{"moved", 0.01f, 0.0f, 0.0f}, {"turned", 0.0f, 0.05f, 0.0f}, {"crouched", 0.0f, 0.0f, 0.5f}};
  for (const Change& c : changes) {
    u = place_unit(0, 1, 5.5f, 5.5f);
    run_frames(u, 5);
    p->track_left = MARK;
    u->pos_x += c.dx;
    u->facing += c.facing;
    unit_crouch_blend[0] = c.crouch;
    anim_unit_pose(u, 0, 1, 1.0f);
    EXPECT_TRUE(rebuilt(p)) << c.what;
    unit_crouch_blend[0] = 0.0f;
  }
}

TEST_F(AnimDriver, FallenPoseRebuildsWhenTheUnitStandsAgain) {
  game_state = PLAY;
  Unit* u = place_unit(0, 1, 5.5f, 5.5f);
  run_frames(u, 10);
  u->alive = 0;
  u->dead_time = 0.5f;
  run_frames(u, 1);
  EXPECT_EQ(anim_poses[0].fallen, 1);
  // Revived: standing again.
  u->alive = 1;
  u->dead_time = 0.0f;
  run_frames(u, 1);
  EXPECT_EQ(anim_poses[0].fallen, 0);
  // A machine's fall is drawn by its model, not simulated here.
  Unit* m = place_unit(1, 12, 8.5f, 8.5f);
  run_frames(m, 5, 0.0f, 0.0f, 0);
  m->dead_time = 1.0f;
  run_frames(m, 5, 0.0f, 0.0f, 0);
  EXPECT_EQ(anim_poses[1].fallen, 0);
}

namespace {

// The recoil kicks seen while a burst plays: the pose's recoil spring is emptied before each
// draw so that a kick shows as a non-zero spring after it; returns their sizes, relative to
// the kick of a single shot.
std::vector<float> kicks_of_burst(int32_t shots, int32_t item) {
  game_state = PLAY;
  game_time = 10.0f;  // every run the same clock, so every frame steps alike
  Unit* u = place_unit(0, 1, 5.5f, 5.5f, item);
  anim_poses[0].valid = 0;
  fx_muzzle_slots[0].shots = 0;  // no burst left from an earlier run
  run_frames(u, 30);
  UnitPose* p = &anim_poses[0];
  fx_muzzle_start(0, item, shots, 0.1f);
  std::vector<float> kicks;
  // Frames of 1/100 s: one sub-step each.
  for (int32_t i = 0; i < 100; i++) {
    p->recoil = p->recoil_vel = 0.0f;
    game_time += 0.01f;
    anim_unit_pose(u, 0, 1, 1.0f);
    if (p->recoil_vel != 0.0f) kicks.push_back(p->recoil_vel);
  }
  return kicks;
}

}  // namespace

TEST_F(AnimDriver, RecoilKicksPerShotOfABurst) {
  std::vector<float> one = kicks_of_burst(1, 1);
  ASSERT_EQ(one.size(), 1u);
  float single = one[0];  // a kick of 6, after one frame of the spring
  EXPECT_GT(single, 0.0f);
  std::vector<float> two = kicks_of_burst(2, 1);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_FLOAT_EQ(two[0], single);
  EXPECT_NEAR(two[1] / single, 4.0f / 6.0f, 1e-5f);
  // Three shots: the first is a single shot's kick, the later ones the lighter burst kick.
  std::vector<float> three = kicks_of_burst(3, 1);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_FLOAT_EQ(three[0], single);
  EXPECT_NEAR(three[1] / single, 4.0f / 6.0f, 1e-5f);
  EXPECT_NEAR(three[2] / single, 4.0f / 6.0f, 1e-5f);
}

TEST_F(AnimDriver, RecoilByWeaponClass) {
  struct Case {
    int32_t item;  // class 0, 1, 2, 3
    float kick;
  } cases[] = {{1, 6.0f}, {0, 11.0f}, {2, 10.0f}, {10, 0.0f}};
  float single = kicks_of_burst(1, 1)[0] / 6.0f;
  for (const Case& c : cases) {
    std::vector<float> k = kicks_of_burst(1, c.item);
    if (c.kick == 0.0f) {
      EXPECT_TRUE(k.empty()) << c.item;
    } else {
      ASSERT_EQ(k.size(), 1u) << c.item;
      EXPECT_NEAR(k[0] / single, c.kick, 1e-4f) << c.item;
    }
  }
}

TEST_F(AnimDriver, RecoilFromTheAttackPulseWithoutABurst) {
  game_state = PLAY;
  Unit* u = place_unit(0, 1, 5.5f, 5.5f);
  run_frames(u, 30);
  UnitPose* p = &anim_poses[0];
  p->recoil = p->recoil_vel = 0.0f;
  u->pulse = 1.0f;
  run_frames(u, 1);
  EXPECT_GT(p->recoil_vel, 0.0f);
  // The pulse falling does not kick again.
  p->recoil = p->recoil_vel = 0.0f;
  u->pulse = 0.9f;
  run_frames(u, 1);
  EXPECT_EQ(p->recoil_vel, 0.0f);
}

TEST_F(AnimDriver, FlinchOncePerRiseOfTheHitPulse) {
  game_state = PLAY;
  Unit* u = place_unit(0, 1, 5.5f, 5.5f);
  run_frames(u, 30);
  UnitPose* p = &anim_poses[0];
  fx_hit_note(0, MATH_HALF_PI, 1.0f);  // a hit pushing toward +x
  u->hit_flash = 1.0f;
  run_frames(u, 1);
  EXPECT_GT(p->flinch_vel_x, 1.0f);
  EXPECT_LT(p->bounce_vel, 0.0f);
  // A second hit while the pulse is still high gives no second flinch.
  p->flinch_vel_x = p->flinch_vel_z = p->flinch_x = p->flinch_z = 0.0f;
  u->hit_flash = 0.95f;
  run_frames(u, 1);
  u->hit_flash = 1.0f;
  run_frames(u, 1);
  EXPECT_EQ(p->flinch_vel_x, 0.0f);
  // An old note: the flinch is straight back.
  p->flinch_vel_x = p->flinch_vel_z = 0.0f;
  u->hit_flash = 0.0f;
  run_frames(u, 60);
  p->flinch_vel_x = p->flinch_vel_z = p->flinch_x = p->flinch_z = 0.0f;
  u->hit_flash = 1.0f;
  run_frames(u, 1);
  EXPECT_LT(p->flinch_vel_z, -1.0f);
}

TEST_F(AnimDriver, LongAbsenceStaysFinite) {
  game_state = PLAY;
  Unit* u = place_unit(0, 24, 5.5f, 5.5f);
  run_frames(u, 10, 0.0f, 0.0f, 2);
  u->pulse = 1.0f;
  u->hit_flash = 1.0f;
  game_time += 500.0f;  // drawn again after a long time away
  UnitPose* p = anim_unit_pose(u, 0, 2, 1.0f);
  EXPECT_TRUE(p->recoil == p->recoil && p->recoil < 10.0f && p->recoil > -10.0f);
  EXPECT_TRUE(p->bounce == p->bounce);
  EXPECT_TRUE(anim_test::finite3(p->foot[0]));
}
