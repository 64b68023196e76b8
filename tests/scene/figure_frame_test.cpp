// The figure's shared records: the colour table by kind (sample rows and every role's channel
// sums against the written table), the squad tints, the look variant, the battle-slot
// accessors, frames entered on the kit, and the fall frame of a lying body.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/battle.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/anim_units.h"
#include "scene/figure.h"

using anim_test::place_unit;

TEST(FigureFrame, KindColoursRowsAndSums) {
  const SoldierColours& k8 = unit_kind_colours[8];
  EXPECT_FLOAT_EQ(k8.rgb[COLOUR_PRIMARY][0], 0.62f);
  EXPECT_FLOAT_EQ(k8.rgb[COLOUR_BASE][2], 0.28f);
  EXPECT_FLOAT_EQ(k8.rgb[COLOUR_ACCENT][1], 0.9f);
  // Kinds 30, 31 and 32 share one row.
  for (int32_t k = 31; k <= 32; k++)
    for (int32_t r = 0; r < 4; r++)
      for (int32_t c = 0; c < 3; c++) EXPECT_EQ(unit_kind_colours[k].rgb[r][c], unit_kind_colours[30].rgb[r][c]);
  const double expected[4][3] = {{8.27, 7.23, 6.18}, {4.27, 4.0, 3.74}, {2.27, 2.39, 2.71}, {25.55, 19.11, 14.73}};
  double weighted = 0.0;  // a row put in the wrong place changes this
  for (int32_t role = 0; role < 4; role++) {
    for (int32_t c = 0; c < 3; c++) {
      double sum = 0.0;
      for (int32_t k = 0; k < UNIT_KIND_COLOUR_ROWS; k++) {
        sum += unit_kind_colours[k].rgb[role][c];
        weighted += (k + 1) * (double)unit_kind_colours[k].rgb[role][c];
      }
      EXPECT_NEAR(sum, expected[role][c], 1e-4) << "role " << role << " channel " << c;
    }
  }
  EXPECT_NEAR(weighted, 1658.02, 1e-3);
}

TEST(FigureFrame, TintsAndFixedColours) {
  EXPECT_FLOAT_EQ(draw_team_tints[1][2], 0.08f);
  EXPECT_FLOAT_EQ(draw_team_tints[5][1], 0.28f);
  EXPECT_FLOAT_EQ(draw_team_tints[9][0], 0.58f);
  double sum = 0.0;
  for (int32_t t = 1; t < DRAW_TEAM_TINTS; t++)
    for (int32_t c = 0; c < 3; c++) sum += draw_team_tints[t][c];
  EXPECT_NEAR(sum, 6.95, 1e-5);
  EXPECT_FLOAT_EQ(draw_sole_colour[1], 0.065f);
  EXPECT_FLOAT_EQ(draw_brass_colour[0], 0.7f);
}

TEST(FigureFrame, LookVariantByNameSlot) {
  Unit u = {};
  for (int32_t slot = 0; slot < 24; slot++) {
    u.name_index = slot;
    bool expected = slot == 0 || slot == 4 || slot == 7 || slot == 9 || slot == 11 || slot == 16 || slot == 20 ||
                    slot == 23;
    EXPECT_EQ(draw_look_variant(&u), expected ? 1 : 0) << slot;
  }
}

TEST(FigureFrame, SlotAccessorsOnlyForBattleRecords) {
  game_state = PLAY;
  Unit* u = place_unit(2, 1, 5.5f, 5.5f);
  unit_slot_modules[2][0] = 5;
  unit_slot_modules[2][1] = 7;
  unit_slot_perk[2] = 3;
  EXPECT_EQ(draw_slot_index(u), 2);
  EXPECT_EQ(draw_slot_module(u, 0), 5);
  EXPECT_EQ(draw_slot_module(u, 1), 7);
  EXPECT_EQ(draw_slot_module(u, 2), 0);
  EXPECT_EQ(draw_slot_perk(u), 0);  // perks are off
  // A copy of the record (a roster or preview record) is no battle slot.
  Unit copy = *u;
  EXPECT_EQ(draw_slot_index(&copy), -1);
  EXPECT_EQ(draw_slot_module(&copy, 0), 0);
  EXPECT_EQ(draw_slot_perk(&copy), 0);
  // Machines, other sides, duels and special battles have no modules.
  struct Case {
    int32_t kind, side, duel, special;
  } cases[] = {{5, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}};
  for (const Case& c : cases) {
    u->kind = c.kind;
    u->side = c.side;
    battle_duel = c.duel;
    battle_special_mode = c.special;
    EXPECT_EQ(draw_slot_module(u, 0), 0) << c.kind << c.side << c.duel << c.special;
  }
  game_state = BASE;
  EXPECT_EQ(draw_slot_index(u), -1);
}

TEST(FigureFrame, ApplyFrameAndPoints) {
  mdl_identity();
  mdl_translate(1.0f, 0.0f, 0.0f);
  mdl_scale(2.0f);
  Mat34 m;
  anim_make_frame(&m, vec3_make(0.0f, 1.0f, 0.0f), MATH_HALF_PI, 0.0f, 0.0f);
  Vec3 p = draw_frame_point(&m, 0.0f, 0.0f, 1.0f);  // forward of the frame: +x
  EXPECT_NEAR(p.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.y, 1.0f, 1e-5f);
  draw_apply_frame(&m);
  // The frame's forward point, in world terms: (1, 0, 0) + 2 * (1, 1, 0).
  Vec3 w = vec3_transform_point(&mdl_matrix, 0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(w.x, 3.0f, 1e-4f);
  EXPECT_NEAR(w.y, 2.0f, 1e-4f);
  EXPECT_NEAR(w.z, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(draw_item_grip_offset(41), 0.02f);
  EXPECT_FLOAT_EQ(draw_item_grip_offset(48), 0.15f);
  EXPECT_FLOAT_EQ(draw_item_grip_offset(42), 0.17f);
  EXPECT_FLOAT_EQ(draw_item_grip_offset(47), 0.3f);
  EXPECT_FLOAT_EQ(draw_item_grip_offset(44), 0.24f);
}

namespace {

// A body lying with its head toward +z, around (x, z) in world terms: on its back (supine) or
// on its face.
void lay_body(UnitPose* p, float x, float z, bool straight_legs, bool supine = true) {
  const float y = 0.12f;
  const float m = supine ? -1.0f : 1.0f;  // x of the right side
  p->joint[ANIM_J_HEAD] = vec3_make(x, y, z + 0.75f);
  p->joint[ANIM_J_SHOULDER_L] = vec3_make(x - m * 0.24f, y, z + 0.5f);
  p->joint[ANIM_J_SHOULDER_R] = vec3_make(x + m * 0.24f, y, z + 0.5f);
  p->joint[ANIM_J_HIP_L] = vec3_make(x - m * 0.11f, y, z);
  p->joint[ANIM_J_HIP_R] = vec3_make(x + m * 0.11f, y, z);
  p->joint[ANIM_J_ELBOW_L] = vec3_make(x - m * 0.35f, y, z + 0.3f);
  p->joint[ANIM_J_ELBOW_R] = vec3_make(x + m * 0.35f, y, z + 0.3f);
  p->joint[ANIM_J_HAND_L] = vec3_make(x - m * 0.4f, y, z + 0.05f);
  p->joint[ANIM_J_HAND_R] = vec3_make(x + m * 0.4f, y, z + 0.05f);
  float knee_up = straight_legs ? 0.0f : 0.2f;
  p->joint[ANIM_J_KNEE_L] = vec3_make(x - m * 0.12f, y + knee_up, z - 0.37f);
  p->joint[ANIM_J_KNEE_R] = vec3_make(x + m * 0.12f, y + knee_up, z - 0.37f);
  p->joint[ANIM_J_ANKLE_L] = vec3_make(x - m * 0.13f, y, z - 0.74f);
  p->joint[ANIM_J_ANKLE_R] = vec3_make(x + m * 0.13f, y, z - 0.74f);
  p->root_x = x;
  p->root_z = z;
  p->fallen = 1;
}

}  // namespace

TEST(FigureFrame, FallFrameOfALyingBody) {
  game_state = MENU;
  UnitPose* p = &anim_poses[4];
  lay_body(p, 3.0f, 4.0f, false);
  mdl_identity();
  mdl_translate(3.0f, 0.0f, 4.0f);
  SoldierFrame f;
  draw_fall_frame(p, 1.0f, &f);
  // Lying on the back: the chest's forward axis points up, its up axis along the body.
  EXPECT_GT(f.chest.z_axis.y, 0.9f);
  EXPECT_GT(f.chest.y_axis.z, 0.9f);
  EXPECT_NEAR(f.head_point.z, 0.75f, 1e-5f);
  EXPECT_NEAR(f.pelvis_point.z, 0.0f, 1e-5f);
  EXPECT_EQ(f.grip.translation.z, f.pelvis.translation.z);
  // Bent knees bend up; each hand's forward axis runs along its forearm.
  EXPECT_GT(f.foot_dir[0].y, 0.9f);
  Vec3 forearm = vec3_normalize(vec3_sub(f.hand_point[0], f.elbow[0]));
  EXPECT_NEAR(vec3_dot(f.hand[0].z_axis, forearm), 1.0f, 1e-5f);
  // The frames are right-handed and square.
  const Mat34* frames[] = {&f.chest, &f.head, &f.pelvis, &f.foot[0], &f.foot[1], &f.hand[0], &f.hand[1]};
  for (const Mat34* m : frames) {
    Vec3 c = vec3_cross(m->x_axis, m->y_axis);
    EXPECT_NEAR(vec3_dot(c, m->z_axis), 1.0f, 1e-4f);
  }
}

TEST(FigureFrame, FallFrameStraightLegsAndSinkingToes) {
  game_state = MENU;
  UnitPose* p = &anim_poses[0];
  lay_body(p, 0.0f, 0.0f, true, false);  // face down
  mdl_identity();
  SoldierFrame f;
  draw_fall_frame(p, 1.0f, &f);
  // Stretched legs bend toward the pelvis's forward axis.
  for (int32_t i = 0; i < 2; i++) {
    EXPECT_NEAR(f.foot_dir[i].x, f.pelvis.z_axis.x, 1e-5f);
    EXPECT_NEAR(f.foot_dir[i].y, f.pelvis.z_axis.y, 1e-5f);
  }
  // Face down the toes would dig into the ground: the foot is tilted further along the shin
  // than the plain pitch of 0.45.
  Vec3 shin = vec3_normalize(vec3_sub(f.ankle[0], f.knee[0]));
  EXPECT_GT(vec3_dot(f.foot[0].z_axis, shin), std::sin(0.45f) + 0.05f);
}

TEST(FigureFrame, NeighbouringBodiesTurnTheirFacesApart) {
  game_state = MENU;
  float turn[2];
  int32_t slots[2] = {1, 2};  // bit 1 clear, then set
  for (int32_t i = 0; i < 2; i++) {
    UnitPose* p = &anim_poses[slots[i]];
    lay_body(p, 0.0f, 0.0f, false);
    mdl_identity();
    SoldierFrame f;
    draw_fall_frame(p, 1.0f, &f);
    turn[i] = f.head.z_axis.x;  // the face turned to one side or the other
  }
  EXPECT_LT(turn[0] * turn[1], 0.0f);
  EXPECT_NEAR(std::fabs(turn[0]), std::sin(0.35f), 0.05f);
}
