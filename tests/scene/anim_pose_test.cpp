// The pose record: the gait styles (sample rows and every column's sum against the written
// table), the per-kind tables, the rebuild with its rest spots, and the accessors of the
// current pose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/anim_units.h"

using anim_test::place_unit;

// Sample rows pin single cells, column sums catch a changed value, and the weighted total catches
// rows that traded places, which leaves every column sum as it was. An intended edit has to update
// both: adding 1 to the stride of row 10 raises sums[0] by 1 and weighted by 11.
TEST(AnimPose, GaitStylesRowsAndSums) {
  const GaitStyle& c0 = anim_gait_styles[0];
  EXPECT_EQ(c0.stride, 106);
  EXPECT_EQ(c0.torso, 120);
  EXPECT_EQ(c0.crouch, 0);
  const GaitStyle& k10 = anim_gait_styles[10];
  EXPECT_EQ(k10.torso, 190);
  EXPECT_EQ(k10.crouch, 14);
  int32_t sums[6] = {0, 0, 0, 0, 0, 0};
  int32_t weighted = 0;  // a row put in the wrong place changes this
  for (int32_t i = 0; i < ANIM_GAIT_STYLES; i++) {
    const GaitStyle& g = anim_gait_styles[i];
    int32_t v[6] = {g.stride, g.torso, g.bob, g.width, g.sway, g.crouch};
    for (int32_t c = 0; c < 6; c++) {
      sums[c] += v[c];
      weighted += (i + 1) * v[c];
    }
  }
  EXPECT_EQ(sums[0], 1593);
  EXPECT_EQ(sums[1], 1515);
  EXPECT_EQ(sums[2], 1585);
  EXPECT_EQ(sums[3], 1638);
  EXPECT_EQ(sums[4], 1575);
  EXPECT_EQ(sums[5], 62);
  EXPECT_EQ(weighted, 67819);
}

TEST(AnimPose, GaitStylePicksClassKindOrDefault) {
  struct Case {
    int32_t kind, row;
  } cases[] = {{0, 0}, {3, 3}, {18, 4}, {20, 6}, {25, 7}, {5, 8}, {7, 9}, {10, 10},
               {11, 11}, {16, 12}, {23, 13}, {24, 14}, {4, 15}, {8, 15}, {30, 15}};
  Unit u = {};
  for (const Case& c : cases) {
    u.kind = c.kind;
    // Compared by address, so the lookup has to return the table's own row and not a copy. Kinds
    // 4, 8 and 30 share row 15.
    EXPECT_EQ(anim_gait_style(&u), &anim_gait_styles[c.row]) << "kind " << c.kind;
  }
}

TEST(AnimPose, KindTables) {
  Unit u = {};
  // The variant can override the kind: kind 5 has no legs at variant 0 but six at variant 6, and
  // variant -1 takes the legs away even from kinds 4 and 9.
  struct Legs {
    int32_t kind, variant, legs;
  } legs[] = {{4, 0, 4}, {12, 0, 4}, {28, 0, 4}, {30, 0, 4}, {13, 0, 3}, {15, 0, 3}, {27, 0, 3}, {26, 0, 6},
              {9, 0, 8},  {5, 0, 0},  {1, 0, 0},  {5, 6, 6},  {9, -1, 0}, {4, -1, 0}};
  for (const Legs& c : legs) {
    u.kind = c.kind;
    EXPECT_EQ(anim_leg_count(&u, c.variant), c.legs) << c.kind << " " << c.variant;
  }
  // For kind 26 the radius depends on the variant, and a negative variant gets the same 0.29 as
  // variant 2.
  EXPECT_FLOAT_EQ(anim_leg_radius(26, 0), 0.78f);
  EXPECT_FLOAT_EQ(anim_leg_radius(5, 0), 1.0f);
  EXPECT_FLOAT_EQ(anim_leg_radius(26, 4), 0.56f);
  EXPECT_FLOAT_EQ(anim_leg_radius(26, 2), 0.29f);
  EXPECT_FLOAT_EQ(anim_leg_radius(26, -1), 0.29f);
  struct Weight {
    int32_t kind;
    float w;
  } weights[] = {{9, 1.0f}, {24, 1.0f}, {30, 1.0f}, {16, 0.85f}, {26, 0.85f}, {29, 0.85f},
                 {7, 0.7f}, {12, 0.5f}, {27, 0.5f}, {11, 0.3f}, {1, 0.0f}, {5, 0.0f}};
  for (const Weight& c : weights) EXPECT_FLOAT_EQ(anim_kind_weight(c.kind), c.w) << c.kind;
  // Phases are fractions of one gait cycle. Legs 1 and 3 of kind 4 lie half a cycle apart (0.12
  // and 0.62), while leg 2 of 3 and leg 3 of 4 sit at 2/3 and 3/4, an even spread.
  EXPECT_FLOAT_EQ(anim_leg_phase(4, 1, 4), 0.12f);
  EXPECT_FLOAT_EQ(anim_leg_phase(4, 3, 4), 0.62f);
  EXPECT_FLOAT_EQ(anim_leg_phase(13, 2, 3), 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(anim_leg_phase(30, 3, 4), 0.75f);
  EXPECT_FLOAT_EQ(anim_leg_phase(12, 3, 4), 0.5f);
  EXPECT_FLOAT_EQ(anim_leg_phase(9, 6, 8), 0.0f);
  // The heavy flag replaces the kind's own factor: kind 7 goes from 0.85 to 1.35, the same value
  // heavy kind 1 gets.
  struct Build {
    int32_t kind, heavy;
    float b;
  } builds[] = {{0, 0, 1.14f}, {2, 0, 0.9f}, {18, 0, 1.2f}, {25, 0, 0.94f},
                {8, 0, 1.0f},  {7, 0, 0.85f}, {7, 1, 1.35f}, {1, 1, 1.35f}};
  for (const Build& c : builds) {
    u.kind = c.kind;
    EXPECT_FLOAT_EQ(draw_build_factor(&u, c.heavy), c.b) << c.kind;
  }
}

TEST(AnimPose, WrapAndFracStayInRange) {
  // 3 pi less one full turn is pi, and the sign matters: a result of -pi would fail here.
  EXPECT_NEAR(anim_wrap_angle(3.0f * MATH_PI), MATH_PI, 1e-3f);
  EXPECT_NEAR(anim_wrap_angle(-0.5f + 4.0f * MATH_PI), -0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(anim_frac(2.25f), 0.25f);
  // The fraction is measured from the next lower whole number, -1, so a negative input still lands
  // between 0 and 1.
  EXPECT_FLOAT_EQ(anim_frac(-0.25f), 0.75f);
  // A float this large has no fractional part and does not fit a 32-bit integer; it must give 0,
  // as must NaN.
  EXPECT_EQ(anim_frac(1e30f), 0.0f);
  EXPECT_EQ(anim_frac(std::nanf("")), 0.0f);
}

TEST(AnimPose, ResetPlacesFeetAtRestSpots) {
  game_state = PLAY;
  Unit* u = place_unit(3, 1, 10.5f, 7.5f);
  u->name_index = 1;  // the first look: feet the full width apart
  u->aim_blend = 0.5f;
  u->pulse = 0.5f;
  // The record is uninitialised, so the checks below hold only if the reset writes these fields
  // itself.
  UnitPose p;
  anim_pose_reset(&p, u, 0, 2, ANIM_MODE_HUMANOID, 1.0f, 0.0f);
  EXPECT_EQ(p.valid, 1);
  EXPECT_EQ(p.fresh, 1);
  EXPECT_EQ(p.shots_seen, 99);
  EXPECT_FLOAT_EQ(p.recoil, 0.3f);
  EXPECT_EQ(p.idle, 0.0f);
  // Kind 1 stands with width 100 and build 1: the left foot 0.13 to the left and 0.095 ahead.
  EXPECT_NEAR(p.foot[0].x, 10.5f - 0.13f, 1e-5f);
  EXPECT_NEAR(p.foot[0].z, 7.5f + 0.07f + 0.025f, 1e-5f);
  EXPECT_NEAR(p.foot[1].x, 10.5f + 0.13f, 1e-5f);
  // The right foot mirrors the left through the unit's position: 10.63 and 7.405 against 10.37 and
  // 7.595.
  EXPECT_NEAR(p.foot[1].z, 7.5f - 0.095f, 1e-5f);
  // -1 marks a planted foot, and values from 0 up a foot in swing. The unused slots hold 0, so a
  // loop over the legs must stop at the figure's leg count.
  EXPECT_EQ(p.step[0], -1.0f);
  EXPECT_EQ(p.step[2], 0.0f);  // only the legs the figure has
}

TEST(AnimPose, FootRestSpotsByFigure) {
  // Unit and pose are all zero, at the origin and unturned, so the results read directly as
  // offsets.
  Unit u = {};
  UnitPose p = {};
  // Kneeling moves the humanoid's feet to their kneeling spots.
  u.kind = 1;
  p.crouch = 1.0f;
  Vec3 left = anim_foot_rest(&u, &p, 0, 2, ANIM_MODE_HUMANOID, 2.0f);
  EXPECT_NEAR(left.x, -0.26f, 1e-5f);
  EXPECT_NEAR(left.z, 0.58f, 1e-5f);
  // Kind 4 stands in a rectangle, kind 30 on its offset frame, others on a ring.
  u.kind = 4;
  // p.crouch is still 1 from the kneeling case, and the machine spots are expected with it set.
  Vec3 f3 = anim_foot_rest(&u, &p, 3, 4, ANIM_MODE_MACHINE, 1.0f);
  EXPECT_FLOAT_EQ(f3.x, 0.24f);
  EXPECT_FLOAT_EQ(f3.z, 0.38f);
  u.kind = 30;
  Vec3 f0 = anim_foot_rest(&u, &p, 0, 4, ANIM_MODE_MACHINE, 1.0f);
  EXPECT_FLOAT_EQ(f0.x, -1.52f);
  EXPECT_FLOAT_EQ(f0.z, -0.53f);
  u.kind = 26;
  p.variant = 0;
  for (int32_t leg = 0; leg < 6; leg++) {
    Vec3 f = anim_foot_rest(&u, &p, leg, 6, ANIM_MODE_MACHINE, 1.0f);
    // 0.78 is also what KindTables expects of anim_leg_radius(26, 0), so the two change together.
    EXPECT_NEAR(std::sqrt(f.x * f.x + f.z * f.z), 0.78f, 1e-5f);
  }
  // No legs: no spot and no division.
  Vec3 none = anim_foot_rest(&u, &p, 0, 0, ANIM_MODE_MACHINE, 1.0f);
  // A division by zero legs could give NaN, which equals nothing and would fail these checks.
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.z, 0.0f);
}

TEST(AnimPose, AccessorsFallBackToTheUnitWhileFresh) {
  Unit u = {};
  u.move_blend = 0.5f;
  u.track_phase = 1.0f;
  UnitPose p = {};
  p.run = 0.9f;
  p.gait_phase = 0.25f;
  p.fresh = 1;
  anim_pose_current = &p;
  // 0.5 is the unit's move_blend; the pose's run of 0.9 is ignored until fresh is cleared.
  EXPECT_FLOAT_EQ(anim_walk_amount(&u), 0.5f);
  EXPECT_NEAR(anim_walk_swing(&u), std::sin(1.0f) * 0.5f, 1e-5f);
  p.fresh = 0;
  EXPECT_FLOAT_EQ(anim_walk_amount(&u), 0.9f);
  // A phase of 0.25 is a quarter cycle, where the sine peaks at 1, so the swing equals the full
  // run of 0.9.
  EXPECT_NEAR(anim_walk_swing(&u), 0.9f, 1e-4f);
  EXPECT_FLOAT_EQ(anim_fall_blend(0.4f), 0.4f);
  p.fallen = 1;
  p.fall_time = 0.3125f;  // half way: min(1, 0.3125 x 1.6) = 0.5
  EXPECT_NEAR(anim_fall_blend(0.4f), 0.12f, 1e-6f);
  // Clearing the pointer tests the fallback without a pose and also drops the address of the local
  // p before it goes out of scope.
  anim_pose_current = nullptr;
  EXPECT_FLOAT_EQ(anim_walk_amount(&u), 0.5f);
  EXPECT_FLOAT_EQ(anim_fall_blend(0.4f), 0.4f);
}

TEST(AnimPose, FeetActiveOnlyForAStandingPose) {
  UnitPose p = {};
  EXPECT_EQ(anim_feet_active(), 0);
  anim_pose_current = &p;
  EXPECT_EQ(anim_feet_active(), 1);
  draw_machine_collapse = 0.2f;
  EXPECT_EQ(anim_feet_active(), 0);
  // The collapse is a global, so it goes back to 0 to let the next check depend on fresh alone.
  // Fresh then stays set for the leg point below.
  draw_machine_collapse = 0.0f;
  p.fresh = 1;
  EXPECT_EQ(anim_feet_active(), 0);
  // Inactive feet leave the model's own leg point as it was.
  Vec3 q = anim_foot_local(0, 0.3f, 0.1f, -0.2f);
  EXPECT_EQ(q.x, 0.3f);
  EXPECT_EQ(q.y, 0.1f);
  EXPECT_EQ(q.z, -0.2f);
}

TEST(AnimPose, MakeFrameLeavesTheKitMatrix) {
  mdl_identity();
  // An offset matrix makes the comparison meaningful: from a plain identity, a helper that merely
  // reset the kit matrix would pass.
  mdl_translate(1.0f, 2.0f, 3.0f);
  Mat34 before = mdl_matrix;
  Mat34 f;
  anim_make_frame(&f, vec3_make(0.5f, 0.0f, 0.0f), MATH_HALF_PI, 0.0f, 0.0f);
  EXPECT_EQ(std::memcmp(&before, &mdl_matrix, sizeof(Mat34)), 0);
  // A quarter turn takes forward (+z) to +x.
  EXPECT_NEAR(f.z_axis.x, 1.0f, 1e-5f);
  // 0.5 and not 1.5: the frame does not build on the translation of 1 already in the kit matrix.
  EXPECT_NEAR(f.translation.x, 0.5f, 1e-6f);
}
