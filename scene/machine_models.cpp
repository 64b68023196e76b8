// The machine dispatcher, the variant chassis and the full battle models of the hound, the
// rotor drone, the mortar walker, the saucer, the sentry turret, the launcher, the arc tower, the
// long-barrel walker and the tank.
#include <cstdint>

#include "data/tables.h"
#include "scene/machine_local.h"

using namespace machine_local;

// Draws the full battle models of the machines. draw_machine tries the variant chassis first and
// the kind second, and returns 0 with nothing drawn for a kind not listed, so the caller can tell.
// Each model brackets its work in a push and pop and builds upward through nested frames, so a
// part's position depends on the translates before it. Global state steers them:
// draw_machine_collapse sinks or steadies the bodies, and the current pose is read while the feet
// are active. The kind 22 turret also serves as the head of the variant chassis.
int32_t draw_machine(const Unit* unit, int32_t variant) {
  if (variant != 0) {
    draw_machine_variant_full(unit, variant);
    return 1;
  }
  switch (unit->kind) {
    case 4: draw_machine_4_full(unit); return 1;
    case 6: case 21: draw_machine_6_full(unit); return 1;
    case 9: draw_machine_9_full(unit); return 1;
    case 12: draw_machine_12_full(unit); return 1;
    case 13: draw_machine_13_full(unit); return 1;
    case 14: draw_machine_14_full(unit); return 1;
    case 15: draw_machine_15_full(unit); return 1;
    case 22: draw_machine_22_full(unit); return 1;
    case 26: draw_machine_26_full(unit); return 1;
    case 27: draw_machine_27_full(unit); return 1;
    case 28: draw_machine_28_full(unit); return 1;
    case 29: draw_machine_29_full(unit); return 1;
    default: return 0;
  }
}

namespace machine_local {

// Kinds outside 0 to UNIT_KIND_MAX get a fallback height of 1.95 instead of the nearest table row,
// unlike kind_colours, which clamps.
float kind_height(const Unit* unit) {
  int32_t k = unit->kind;
  if (k < 0 || k > UNIT_KIND_MAX) return 1.95f;
  return unit_kind_height[k];
}

// The index is checked against the table before use, so a unit with weapon -1 simply holds no
// blade.
int32_t holds_blade(const Unit* unit) {
  int32_t item = unit->weapon;
  return item >= 0 && item < ITEM_TYPE_COUNT && data_item_types[item].item_class == 3;
}

// Computes one leg in the hound's untilted frame and writes all three outputs, so none may be
// null. The foot is nominal: draw_machine_4_full replaces it with the planted one while the feet
// are active. The foot swings forward while raised and back while down; at phi = 0 and full walk
// it passes mid-stride at height 0.18. The hint lies 45% down the leg, pushed outward, and bends
// front and rear knees towards each other.
void hound_leg(const Unit* unit, int32_t i, float y, Vec3* hip, Vec3* foot, Vec3* hint) {
  float walk = unit->move_blend;
  float sx = (i & 1) ? 1.0f : -1.0f;
  int32_t front = (i & 2) == 0;
  float z = front ? 0.3f : -0.28f;
  // Legs 0 and 3 step together, 1 and 2 half a cycle later: a trot in diagonal pairs.
  float phi = 1.3f * unit->track_phase + ((i == 0 || i == 3) ? 0.0f : MATH_PI);
  *hip = v3(0.15f * sx, y, z);
  *foot = v3(0.24f * sx, 0.04f + 0.14f * math_fmax(0.0f, math_cos(phi)) * walk,
             z + 0.2f * math_sin(phi) * walk + (front ? 0.08f : -0.06f));
  *hint = vec3_add(vec3_add(*hip, vec3_scale(vec3_sub(*foot, *hip), 0.45f)), v3(0.1f * sx, 0.12f, front ? -0.1f : 0.12f));
}

// Depends on game_time and the indices alone, so nothing is stored between frames and repeated
// calls agree. Joints hang at -0.32, -0.54 and -0.76 for k = 0 to 2 and spread slightly outward.
// Adding j and k to the phase makes the sway run down a tentacle and differ between neighbours. sa
// and ca are the sine and cosine of the tentacle's angle.
Vec3 tentacle_joint(int32_t j, int32_t k, float sa, float ca) {
  float fk = (float)k, fj = (float)j;
  return v3((0.22f + 0.03f * fk) * sa + 0.06f * math_sin(2.0f * game_time + fj + fk), -0.32f - 0.22f * fk,
            (0.22f + 0.03f * fk) * ca + 0.06f * math_cos(1.7f * game_time + fj + fk));
}

void variant_heads(const Unit* unit, int32_t variant, float b, void (*head)(const Unit*)) {
  mdl_translate(0.0f, b, 0.0f);
  mdl_scale(variant > 2 ? 1.4f : 1.1f);
  head(unit);
  if (unit->kind == 24) {
    mdl_translate(0.0f, 0.38f, 0.0f);
    mdl_scale(0.8f);
    head(unit);
  }
}

}  // namespace machine_local

namespace {

// Track travel from the pose while its feet are active, else still shoes.
void take_track_travel() {
  // Cleared first because the array is global: without this, a machine with no active feet would
  // show the travel left by the one drawn before it.
  draw_track_travel[0] = draw_track_travel[1] = 0.0f;
  if (anim_feet_active()) {
    draw_track_travel[0] = anim_pose_current->track_left;
    draw_track_travel[1] = anim_pose_current->track_right;
  }
}

}  // namespace

// ---- the variant chassis --------------------------------------------------------------------

void draw_machine_variant_full(const Unit* unit, int32_t variant) {
  const SoldierColours* c = kind_colours(unit);
  // Body height is 48% of the kind's height. h goes to the legs unreduced, while b also takes the
  // collapse; a height of 2.0 gives h = 0.96 and, at full collapse, b = 0.56.
  float h = kind_height(unit) * 0.48f;
  float b = h - 0.4f * draw_machine_collapse;
  mdl_push();
  // A positive variant is passed on as the number of legs; any other value takes the tracked
  // chassis.
  if (variant > 0) {
    int32_t two = variant == 2;
    draw_machine_legs(variant, h, 0.16f, two ? 0.29f : 0.56f, two ? 0.065f : 0.09f, unit, c);
  } else {
    // Fills the travel values before the tracks are drawn. The tilt comes next and the anchor
    // after it, so the anchor is set in the tilted frame.
    take_track_travel();
    if (anim_feet_active()) draw_machine_tilt(0.2f, 0.5f);
    draw_machine_anchor_set();
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      mdl_push();
      mdl_translate(0.26f * s, 0.185f, 0.0f);
      draw_machine_track(s, 0.095f, 0.17f, 0.42f, 4, c);
      mdl_pop();
      mdl_box_at(0.26f * s, 0.385f, 0.0f, 0.125f, 0.014f, 0.36f, 0.008f, c->rgb[COLOUR_PRIMARY], 4);
    }
    // Centre and height both scale with b, so the hull block shrinks towards the ground as the
    // machine collapses, while the tracks keep their place.
    mdl_shape_at(72, 0.0f, 0.42f * b, 0.0f, 0.22f, 0.3f * b, 0.3f, c->rgb[COLOUR_SECONDARY], 4);
  }
  float drop = variant > 2 ? 0.28f : 0.22f;
  mdl_shape_at(75, 0.0f, b - drop, 0.0f, 0.16f, 0.05f, 0.16f, draw_machine_black, 43);
  // The turret looks the variant up itself and leaves out its own tripod when it is nonzero, so
  // just the head lands on this chassis.
  variant_heads(unit, variant, b, draw_machine_22_full);
  mdl_pop();
}

// ---- kind 4, the hound ----------------------------------------------------------------------

void draw_machine_4_full(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float eye[3] = {1.0f, 0.15f, 0.05f};
  float p = pulse(unit);
  // Body height: 0.52 standing, 0.22 at full collapse, with a small breathing motion of 0.01.
  float y = 0.52f - 0.3f * draw_machine_collapse + 0.01f * math_sin(2.5f * game_time);
  int32_t ik = anim_feet_active();
  mdl_push();
  // s1 is the frame without tilt, for the feet; s2 adds the tilt and the forward lunge, for the
  // body. Drawing the legs in s1 lets planted feet hold their ground while the body lunges up to
  // 0.35 ahead.
  Mat34 s1 = mdl_matrix;
  if (ik) draw_machine_tilt(y, 1.0f);
  mdl_translate(0.0f, 0.0f, 0.35f * p);
  draw_machine_anchor_set();
  Mat34 s2 = mdl_matrix;
  mdl_matrix = s1;
  for (int32_t i = 0; i < 4; i++) {
    Vec3 hip, foot, hint;
    hound_leg(unit, i, y, &hip, &foot, &hint);
    // Without active feet the hint itself serves as the knee; the joint solver below runs only for
    // planted feet.
    Vec3 knee = hint;
    if (ik) {
      foot = anim_foot_local(i, foot.x, 0.04f, foot.z);
      // Hip goes through s2 to world space and back into s1, so the leg follows the tilt and the
      // lunge at its upper end.
      hip = anim_world_to_model(vec3_transform_point(&s2, hip.x, hip.y, hip.z));
      // Solves the knee from hip, foot and the segment length 0.305, with the hint as the bending
      // guide. The next line then keeps the joint at 0.1 or higher.
      knee = anim_ik_joint(hip, &foot, 0.305f, &hint, nullptr);
      knee.y = math_fmax(knee.y, 0.1f);
    }
    foot = draw_keep_above_ground(foot, 0.04f);
    knee = draw_keep_above_ground(knee, 0.07f);
    mdl_segment(hip, &AXIS_X, 0.085f, 0.05f, draw_machine_black, 43);
    shaped(73, hip, knee, 0.062f, 0.088f, 0.02f, P, 4);
    mdl_segment(knee, &AXIS_X, 0.05f, 0.052f, draw_joint_grey, 43);
    cyl(knee, foot, 0.02f, draw_machine_black, 43);
    Vec3 kf = vec3_sub(foot, knee);
    // Armour covers 5% to 72% of the shin, leaving the thin black rod visible above the paw.
    shaped(73, vec3_add(knee, vec3_scale(kf, 0.05f)), vec3_add(knee, vec3_scale(kf, 0.72f)), 0.042f, 0.058f, 0.0f,
           S, 4);
    mdl_shape_at(66, foot.x, foot.y, foot.z + 0.02f, 0.045f, 0.04f, 0.075f, draw_machine_black, 43);
  }
  // The legs are finished, so the trunk, neck and head return to the tilted and lunging frame.
  mdl_matrix = s2;

  mdl_push();
  mdl_translate(0.0f, y + 0.06f, 0.0f);
  mdl_shape_at(72, 0.0f, 0.0f, 0.12f, 0.165f, 0.14f, 0.25f, P, 4);
  mdl_shape_at(72, 0.0f, -0.01f, -0.2f, 0.135f, 0.115f, 0.2f, P, 4);
  seg(0.0f, 0.0f, -0.06f, AXIS_Z, 0.12f, 0.04f, draw_machine_black, 43);
  // Back plates narrow towards the tail: the width value falls from 0.085 to 0.061 while z runs
  // from 0.2 to -0.205.
  for (int32_t j = 0; j < 4; j++) {
    mdl_push();
    mdl_translate(0.0f, 0.115f - 0.006f * (float)j, 0.2f - 0.135f * (float)j);
    mdl_rotate_x(-0.22f);
    mdl_shape_at(70, 0.0f, 0.0f, 0.0f, 0.085f - 0.008f * (float)j, 0.03f, 0.075f, S, 4);
    mdl_pop();
  }
  // The strips lie in the gaps between the plates: the first at z = 0.132, midway between plates
  // at 0.2 and 0.065.
  for (int32_t j = 0; j < 3; j++)
    mdl_glow_box_at(0.0f, 0.132f - 0.005f * (float)j, 0.132f - 0.135f * (float)j, 0.045f, 0.007f, 0.009f, 1.0f,
                    0.25f, 0.08f, 2.5f);
  draw_machine_vent(0.12f, 0.1f, 0.39f, 0);
  beam(v3(0.0f, 0.05f, -0.38f), v3(0.0f, 0.2f, -0.62f), 0.012f, -0.4f, draw_machine_black, 43);
  mdl_pop();

  cyl(v3(0.0f, y + 0.08f, 0.3f), v3(0.0f, y + 0.12f, 0.42f), 0.06f, draw_machine_black, 43);
  // From here the frame belongs to the head, and later to the jaw, with no push of its own. A body
  // part added below this point would nod with the head.
  mdl_translate(0.0f, y + 0.12f, 0.44f);
  // The attack pulse tips the head down from 0.15 to 0.5 rad. The jaw, nested in this frame, opens
  // from 0.3 to 0.8 rad on top of that.
  mdl_rotate_x(0.35f * p + 0.15f);
  mdl_shape_at(74, 0.0f, 0.0f, 0.0f, 0.1f, 0.095f, 0.17f, P, 4);
  mdl_box_at(0.0f, 0.0f, 0.14f, 0.062f, 0.035f, 0.07f, 0.016f, S, 4);
  mdl_box_at(0.0f, 0.05f, 0.1f, 0.082f, 0.012f, 0.06f, 0.006f, S, 4);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_glow_box_at(0.06f * s, 0.024f, 0.158f, 0.02f, 0.009f, 0.02f, eye[0], eye[1], eye[2], 7.0f);
    mdl_push();
    mdl_translate(0.07f * s, 0.1f, -0.08f);
    mdl_rotate_x(-0.7f);
    mdl_rotate_z(-0.2f * s);
    mdl_shape_at(73, 0.0f, 0.0f, 0.0f, 0.02f, 0.07f, 0.035f, S, 4);
    mdl_pop();
  }
  mdl_translate(0.0f, -0.08f, 0.08f);
  mdl_rotate_x(0.5f * p + 0.3f);
  mdl_box_at(0.0f, 0.0f, 0.02f, 0.06f, 0.018f, 0.13f, 0.01f, draw_machine_black, 43);
  for (int32_t i = 0; i < 2; i++) {
    float x = i == 0 ? -0.045f : 0.045f;
    for (int32_t k = 0; k < 3; k++)
      beam(v3(x, 0.012f, 0.05f + 0.04f * (float)k), v3(x, 0.045f, 0.055f + 0.04f * (float)k), 0.006f, -0.6f,
           draw_joint_grey, 43);
  }
  mdl_pop();
}

// ---- kinds 6 and 21, the rotor drone ---------------------------------------------------------

void draw_machine_6_full(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float* A = c->rgb[COLOUR_ACCENT];
  mdl_push();
  if (unit->kind == 21) {
    // Kind 21 is the smaller drone. The lift comes after the scale, so it counts as 0.45 * 0.72 =
    // 0.324; with the scaled hover of 0.864 the total is 1.188, about the same flying height as
    // kind 6.
    mdl_scale(0.72f);
    mdl_translate(0.0f, 0.45f, 0.0f);
  }
  int32_t feet = anim_feet_active();
  if (feet) {
    // The tilt gets 1.2, the same hover height used below, so change the two together.
    draw_machine_tilt(1.2f, 1.7f);
    mdl_rotate_x(0.2f * anim_pose_current->run);
  }
  draw_machine_anchor_set();
  // The phase takes the whole part of x, so drones in different columns bob out of step and the
  // phase holds steady while one moves within a column.
  float bob = 0.07f * math_sin((float)unit->kind + 1.8f * game_time + trunc_x(unit));
  // Collapse does not lower the drone here; it fades the bob out. The fmin keeps the factor from
  // turning negative when collapse exceeds 1.
  mdl_translate(0.0f, 1.2f + bob * (1.0f - math_fmin(1.0f, draw_machine_collapse)), 0.0f);
  // Forward lean comes from the pose's run value when feet are active and from move_blend
  // otherwise, so the two do not add up.
  if (!feet) mdl_rotate_x(0.25f * unit->move_blend);

  mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 0.19f, 0.18f, 0.2f, S, 4);
  mdl_push();
  mdl_translate(0.0f, 0.02f, -0.01f);
  mdl_rotate_x(-0.12f);
  mdl_shape_at(69, 0.0f, 0.045f, 0.0f, 0.2f, 0.16f, 0.212f, P, 4);
  mdl_pop();
  mdl_push();
  mdl_translate(0.0f, -0.05f, -0.01f);
  // 3.2616 is pi + 0.12: it turns the upper shell's shape over to close the underside, with the
  // same slight tilt as the top.
  mdl_rotate_x(3.2616f);
  mdl_shape_at(69, 0.0f, 0.0f, 0.0f, 0.19f, 0.12f, 0.2f, P, 4);
  mdl_pop();

  seg(0.0f, 0.0f, 0.155f, AXIS_Z, 0.135f, 0.035f, S, 4);
  glow_post(0.0f, 0.0f, 0.2f, 0.1f, A, 6.0f);
  seg(0.0f, 0.0f, -0.2f, AXIS_Z, 0.085f, 0.04f, draw_machine_black, 43);
  mdl_glow_ellipsoid_at(0.0f, 0.0f, -0.235f, 0.05f, 0.05f, 0.012f, A[0], A[1], A[2], 2.0f);

  // Five blades 72 degrees apart (1.2566 rad) turn about the z axis, round the forward-facing eye,
  // at 0.5 rad per unit of game_time.
  for (int32_t j = 0; j < 5; j++) {
    mdl_push();
    mdl_rotate_z(1.2566f * (float)j + 0.5f * game_time);
    beam(v3(0.0f, 0.16f, -0.04f), v3(0.0f, 0.24f, -0.05f), 0.018f, 0.0f, draw_machine_black, 43);
    mdl_translate(0.0f, 0.33f, -0.05f);
    mdl_rotate_x(0.3f);
    mdl_shape_at(73, 0.0f, 0.0f, 0.0f, 0.072f, 0.14f, 0.026f, P, 4);
    mdl_glow_box_at(0.0f, 0.03f, 0.026f, 0.01f, 0.05f, 0.005f, A[0], A[1], A[2], 2.5f);
    mdl_pop();
  }

  mdl_post_with_rungs(0.0f, -0.2f, -0.02f, 0.52f, 0.03f, 2, S);
  mdl_shape_at(72, 0.0f, -0.2f, -0.02f, 0.055f, 0.055f, 0.13f, P, 4);
  mdl_glow_box_at(0.0f, -0.275f, -0.02f, 0.045f, 0.02f, 0.045f, 0.6f, 0.3f, 1.0f, 3.0f);
  // Same height and end as the barrel drawn above; this gun does not recoil.
  fx_muzzle_mark(0.0f, -0.2f, 0.52f);
  mdl_pop();
}

// ---- kind 12, the mortar walker --------------------------------------------------------------

void draw_machine_12_full(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  float p = pulse(unit);
  mdl_push();
  // Legs come before the body translate, so collapse drops the hull by 0.4 without shifting the
  // frame the legs are drawn in.
  draw_machine_legs(4, 0.5f, 0.22f, 0.55f, 0.075f, unit, c);
  mdl_translate(0.0f, 0.58f - 0.4f * draw_machine_collapse, 0.0f);
  mdl_shape_at(72, 0.0f, 0.0f, 0.0f, 0.34f, 0.19f, 0.38f, P, 4);
  draw_machine_vent(0.3f, 0.14f, 0.36f, 0);
  mdl_box_at(0.0f, 0.02f, 0.365f, 0.16f, 0.045f, 0.03f, 0.01f, draw_machine_black, 43);
  mdl_glow_box_at(0.0f, 0.02f, 0.392f, 0.13f, 0.014f, 0.01f, 1.0f, 0.5f, 0.1f, 5.0f);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_push();
    mdl_translate(0.31f * s, 0.05f, 0.0f);
    // Turning by a quarter towards each side makes local +z point outward, so the plate and its
    // inset are described once for both.
    mdl_rotate_y(s * MATH_HALF_PI);
    mdl_shape_at(70, 0.0f, 0.0f, 0.0f, 0.2f, 0.12f, 0.07f, S, 4);
    mdl_box_at(0.0f, 0.0f, 0.098f, 0.13f, 0.045f, 0.008f, 0.004f, P, 4);
    mdl_pop();
  }
  for (int32_t i = 0; i < 4; i++) {
    float x = -0.15f + 0.1f * (float)i;
    cyl(v3(x, 0.1f, -0.25f), v3(x, 0.29f, -0.27f), 0.038f, draw_machine_black, 43);
    mdl_ellipsoid_at(x, 0.29f, -0.27f, 0.036f, 0.05f, 0.036f, draw_machine_rust, 4);
  }
  mdl_shape_at(75, 0.0f, 0.18f, 0.02f, 0.2f, 0.035f, 0.2f, draw_machine_black, 43);

  // The barrel frame opens here and lasts to the end: the pitch of -0.75 rad, about 43 degrees,
  // raises +z. There is no push, so hull parts belong above this line.
  mdl_translate(0.0f, 0.26f, 0.02f);
  mdl_rotate_x(-0.75f);
  for (int32_t i = 0; i < 2; i++)
    seg(i == 0 ? -0.15f : 0.15f, 0.0f, 0.0f, AXIS_X, 0.07f, 0.03f, draw_joint_grey, 43);
  cyl(v3(0.0f, -0.14f, -0.08f), v3(0.0f, -0.13f, 0.3f), 0.03f, P, 4);
  // Recoil slides everything after this line along the tilted barrel by up to 0.12, while the
  // trunnions and the rod above stay put. The muzzle mark needs no pulse term of its own for this
  // reason.
  mdl_translate(0.0f, 0.0f, 0.22f - 0.12f * p);
  cyl(v3(0.0f, 0.0f, -0.32f), v3(0.0f, 0.0f, 0.33f), 0.118f, S, 4);
  seg(0.0f, 0.0f, -0.24f, AXIS_Z, 0.142f, 0.07f, P, 4);
  seg(0.0f, 0.0f, -0.02f, AXIS_Z, 0.13f, 0.016f, draw_joint_grey, 43);
  seg(0.0f, 0.0f, 0.1f, AXIS_Z, 0.13f, 0.016f, draw_joint_grey, 43);
  seg(0.0f, 0.0f, 0.3f, AXIS_Z, 0.15f, 0.05f, P, 4);
  // The bore ends at 0.356, just past the collar's front face at 0.3 + 0.05 = 0.35, so the dark
  // disc is not hidden inside the collar.
  cyl(v3(0.0f, 0.0f, 0.3f), v3(0.0f, 0.0f, 0.356f), 0.098f, draw_vent_black, 6);
  mdl_glow_ellipsoid_at(0.0f, 0.0f, 0.35f, 0.05f, 0.05f, 0.012f, 1.0f, 0.4f, 0.1f, 1.2f);
  fx_muzzle_mark(0.0f, 0.0f, 0.37f);
  mdl_pop();
}

// ---- kind 14, the saucer ---------------------------------------------------------------------

void draw_machine_14_full(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  mdl_push();
  int32_t feet = anim_feet_active();
  if (feet) {
    // The height given to the tilt equals the 1.35 hover height below. The pose's run value then
    // leans the saucer; without active feet, move_blend does so instead.
    draw_machine_tilt(1.35f, 1.6f);
    mdl_rotate_x(0.17f * anim_pose_current->run);
  }
  draw_machine_anchor_set();
  float bob = 0.08f * math_sin(trunc_x(unit) + 1.6f * game_time);
  // As with the rotor drone, collapse stills the bob but leaves the hover height alone.
  mdl_translate(0.0f, 1.35f + bob * (1.0f - math_fmin(1.0f, draw_machine_collapse)), 0.0f);
  if (!feet) mdl_rotate_x(0.2f * unit->move_blend);

  mdl_shape_at(69, 0.0f, 0.07f, 0.0f, 0.28f, 0.17f, 0.28f, P, 4);
  mdl_shape_at(75, 0.0f, 0.0f, 0.0f, 0.33f, 0.035f, 0.33f, S, 4);
  mdl_shape_at(75, 0.0f, -0.06f, 0.0f, 0.21f, 0.045f, 0.21f, draw_machine_black, 43);
  mdl_glow_ellipsoid_at(0.0f, -0.115f, 0.0f, 0.13f, 0.035f, 0.13f, 0.95f, 0.8f, 0.25f, 3.5f);
  mdl_shape_at(75, 0.0f, 0.23f, 0.0f, 0.075f, 0.025f, 0.075f, draw_machine_black, 43);
  cyl(v3(0.02f, 0.23f, 0.0f), v3(0.02f, 0.4f, -0.04f), 0.006f, draw_joint_grey, 43);
  // The lugs start at 30 degrees and the tentacles further down at 0, both in steps of 60, so each
  // lug sits between two tentacles.
  for (int32_t j = 0; j < 6; j++) {
    float a = MATH_PI / 6.0f + (float)j * MATH_PI / 3.0f;
    mdl_box_at(0.325f * math_sin(a), 0.0f, 0.325f * math_cos(a), 0.028f, 0.03f, 0.03f, 0.01f, draw_joint_grey, 43);
  }
  mdl_glow_post(0.0f, 0.03f, 0.31f, 0.06f, 1.0f, 0.9f, 0.3f, 5.0f);
  for (int32_t i = 0; i < 2; i++) {
    mdl_push();
    mdl_rotate_y(i == 0 ? -0.42f : 0.42f);
    mdl_glow_post(0.0f, 0.04f, 0.3f, 0.032f, 1.0f, 0.9f, 0.3f, 4.0f);
    mdl_pop();
  }
  fx_muzzle_mark(0.0f, 0.02f, 0.34f);

  for (int32_t j = 0; j < 6; j++) {
    float a = (float)j * MATH_PI / 3.0f;
    float sa = math_sin(a), ca = math_cos(a);
    // The chain starts under the rim at radius 0.2. Each pass draws from the previous joint to the
    // next and then moves prev on, so the segments share their end points.
    Vec3 prev = v3(0.2f * sa, -0.08f, 0.2f * ca);
    for (int32_t k = 0; k < 3; k++) {
      Vec3 joint = tentacle_joint(j, k, sa, ca);
      // The radius shrinks from 0.026 to 0.018 along the tentacle. The first two segments are
      // armoured and the last is a bare tapering tip.
      float r = 0.026f - 0.004f * (float)k;
      mdl_ellipsoid_at(prev.x, prev.y, prev.z, r, r, r, draw_joint_grey, 43);
      if (k < 2)
        shaped(73, prev, joint, r, r, 0.01f, S, 4);
      else
        beam(prev, joint, 0.012f, -0.7f, draw_joint_grey, 43);
      prev = joint;
    }
  }
  mdl_pop();
}

// ---- kind 22, the sentry turret (and the head of every variant chassis) ----------------------

void draw_machine_22_full(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float* A = c->rgb[COLOUR_ACCENT];
  float p = pulse(unit);
  // Read from the unit's data, not passed in, so the same function draws both the stand-alone
  // turret and the head of a chassis.
  int32_t variant = data_unit_variant(unit);
  mdl_push();
  // Only a turret without a chassis gets the tripod and the lift to 0.82. For a variant,
  // variant_heads has already moved the frame to the head's place.
  if (variant == 0) {
    for (int32_t j = 0; j < 3; j++) {
      float a = 2.094f * (float)j + 0.5f;
      float sa = math_sin(a), ca = math_cos(a);
      Vec3 top = v3(0.08f * sa, 0.5f, 0.08f * ca), foot = v3(0.42f * sa, 0.04f, 0.42f * ca);
      shaped(73, top, foot, 0.055f, 0.065f, 0.0f, S, 4);
      // Each brace runs from 60% of the way down its leg to the centre column at height 0.2.
      cyl(vec3_lerp(top, &foot, 0.6f), v3(0.0f, 0.2f, 0.0f), 0.014f, draw_joint_grey, 43);
      mdl_shape_at(69, foot.x, foot.y, foot.z, 0.085f, 0.045f, 0.085f, P, 4);
    }
    cyl(v3(0.0f, 0.18f, 0.0f), v3(0.0f, 0.62f, 0.0f), 0.05f, draw_machine_black, 43);
    mdl_shape_at(75, 0.0f, 0.5f, 0.0f, 0.13f, 0.07f, 0.13f, S, 4);
    mdl_shape_at(75, 0.0f, 0.62f, 0.0f, 0.15f, 0.03f, 0.15f, draw_joint_grey, 43);
    // Collapse lowers just the head, by up to 0.4; the tripod above is drawn at full height.
    mdl_translate(0.0f, 0.82f - 0.4f * draw_machine_collapse, 0.0f);
  }
  // The sweep turns the whole head, including the muzzle mark, so shots start where the barrels
  // point. anim_idle_sweep sets its size, and a result of 0 holds the head still.
  mdl_rotate_y(math_sin(trunc_x(unit) + 0.9f * game_time) * anim_idle_sweep(unit));
  mdl_shape_at(72, 0.0f, 0.0f, 0.0f, 0.205f, 0.18f, 0.26f, P, 4);
  mdl_push();
  mdl_translate(0.0f, 0.06f, 0.2f);
  mdl_rotate_x(-0.5f);
  mdl_shape_at(68, 0.0f, 0.0f, 0.0f, 0.14f, 0.09f, 0.03f, P, 4);
  mdl_pop();
  mdl_box_at(0.0f, 0.0f, 0.24f, 0.165f, 0.05f, 0.03f, 0.015f, S, 4);
  draw_machine_vent(0.17f, 0.13f, 0.25f, 0);
  mdl_shape_at(72, 0.0f, 0.2f, -0.05f, 0.085f, 0.055f, 0.12f, S, 4);
  glow_post(0.0f, 0.2f, 0.075f, 0.045f, A, 5.0f);
  cyl(v3(-0.06f, 0.22f, -0.12f), v3(-0.07f, 0.46f, -0.15f), 0.006f, draw_joint_grey, 43);
  // One mark serves both barrels, at the one with x = 0.12. Its z must follow the front end of the
  // barrels below, 0.63 - 0.1 * p.
  fx_muzzle_mark(0.12f, 0.0f, 0.63f - 0.1f * p);
  // Blades replace the barrels only on a chassis; a turret on its tripod shows barrels whatever it
  // holds.
  int32_t blades = variant != 0 && holds_blade(unit);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    if (blades) {
      mdl_push();
      mdl_translate(0.2f * s, 0.0f, 0.0f);
      // The swing follows half a sine: timer values 0 and 1 give the rest angle, 0.5 gives the
      // full -1.5 rad.
      mdl_rotate_x(-1.5f * math_sin(MATH_PI * swing_timer(unit)));
      seg(0.0f, 0.0f, 0.0f, AXIS_X, 0.06f, 0.04f, draw_machine_black, 43);
      mdl_box_at(0.0f, 0.0f, 0.1f, 0.025f, 0.05f, 0.07f, 0.01f, S, 4);
      mdl_box_at(0.0f, 0.012f, 0.36f, 0.009f, 0.036f, 0.26f, 0.004f, draw_machine_black, 43);
      mdl_glow_box_at(0.0f, -0.032f, 0.38f, 0.007f, 0.016f, 0.28f, A[0], A[1], A[2], 4.0f);
      mdl_pop();
    } else {
      // The rear end moves 0.03 and the front 0.1, so the barrel appears to slide into its
      // housing: its length goes from 0.43 to 0.36 at p = 1.
      mdl_post_with_rungs(0.12f * s, 0.0f, 0.2f - 0.03f * p, 0.63f - 0.1f * p, 0.036f, 2, S);
    }
    mdl_push();
    mdl_translate(0.25f * s, -0.02f, -0.02f);
    mdl_rotate_y(s * MATH_HALF_PI);
    mdl_shape_at(70, 0.0f, 0.0f, 0.015f, 0.13f, 0.135f, 0.075f, S, 4);
    mdl_box_at(0.0f, 0.01f, 0.088f, 0.085f, 0.05f, 0.008f, 0.004f, P, 4);
    mdl_pop();
    beam(v3(0.22f * s, 0.07f, 0.08f), v3(0.13f * s, 0.03f, 0.2f), 0.025f, 0.0f, draw_machine_rust, 4);
  }
  mdl_pop();
}

// ---- kind 26, the launcher -------------------------------------------------------------------

void draw_machine_26_full(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  float p = pulse(unit);
  mdl_push();
  draw_machine_legs(6, 0.55f, 0.3f, 0.78f, 0.06f, unit, c);
  // The sway takes its phase from pos_x, so launchers in different places move out of step.
  mdl_translate(0.0f, 0.78f + 0.02f * math_sin(1.3f * game_time + unit->pos_x) - 0.4f * draw_machine_collapse, 0.0f);
  mdl_shape_at(72, 0.0f, 0.0f, 0.0f, 0.5f, 0.2f, 0.43f, P, 4);
  mdl_shape_at(69, 0.0f, 0.19f, 0.0f, 0.37f, 0.14f, 0.32f, P, 4);
  mdl_shape_at(75, 0.0f, 0.135f, 0.0f, 0.42f, 0.025f, 0.36f, draw_machine_black, 43);
  mdl_shape_at(75, 0.0f, -0.17f, 0.0f, 0.4f, 0.05f, 0.34f, draw_machine_black, 43);
  draw_machine_vent(0.34f, 0.14f, 0.42f, 1);
  // The tubes glow fully when the cooldown has reached 0 and at a quarter of that otherwise, which
  // shows whether the unit is ready.
  float ready = unit->cooldown == 0 ? 1.0f : 0.25f;
  for (int32_t j = 0; j < 6; j++) {
    float a = 1.047f * (float)j + 0.52f;
    mdl_push();
    mdl_rotate_y(a);
    // The ring of tubes is wider at the sides than at the front, to follow a hull 0.5 wide and
    // 0.43 deep: a = 0.52 gives about 0.43, a = 1.567 gives 0.46.
    mdl_translate(0.0f, 0.03f, 0.4f + 0.06f * math_fabs(math_sin(a)));
    seg(0.0f, 0.0f, 0.0f, AXIS_Z, 0.112f, 0.05f, S, 4);
    cyl(v3(0.0f, 0.0f, 0.02f), v3(0.0f, 0.0f, 0.046f), 0.08f, draw_vent_black, 6);
    mdl_glow_ellipsoid_at(0.0f, 0.0f, 0.046f, 0.052f, 0.052f, 0.012f, 1.0f, 0.62f, 0.1f,
                          (3.5f + math_sin(4.0f * game_time + (float)j)) * ready);
    mdl_pop();
  }
  mdl_shape_at(75, 0.0f, 0.34f, 0.0f, 0.11f, 0.045f, 0.11f, draw_machine_black, 43);
  cyl(v3(0.0f, 0.36f, -0.04f), v3(0.0f, 0.78f, -0.12f), 0.011f, draw_joint_grey, 43);
  seg(0.0f, 0.6f, -0.085f, AXIS_Y, 0.05f, 0.008f, draw_joint_grey, 43);
  mdl_glow_ellipsoid_at(0.0f, 0.8f, -0.12f, 0.032f, 0.032f, 0.032f, 1.0f, 0.62f, 0.1f,
                        4.0f + 2.0f * math_sin(5.0f * game_time));
  mdl_post_with_rungs(0.0f, -0.05f, 0.4f - 0.08f * p, 0.65f - 0.08f * p, 0.04f, 2, S);
  // Repeats the barrel's front end with its recoil; both expressions must change together.
  fx_muzzle_mark(0.0f, -0.05f, 0.65f - 0.08f * p);
  mdl_pop();
}

// ---- kind 27, the arc tower ------------------------------------------------------------------

void draw_machine_27_full(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float arc[3] = {0.6f, 0.9f, 1.0f};
  float p = pulse(unit);
  mdl_push();
  draw_machine_legs(3, 1.15f, 0.14f, 0.6f, 0.06f, unit, c);
  mdl_translate(0.0f, 1.3f - 0.4f * draw_machine_collapse, 0.0f);
  // The walking lean is applied after the legs, so it tips the tower body and its muzzle but not
  // the legs.
  mdl_rotate_x(0.15f * anim_walk_amount(unit));
  mdl_shape_at(72, 0.0f, 0.0f, 0.0f, 0.215f, 0.21f, 0.215f, P, 4);
  draw_machine_vent(0.17f, 0.15f, 0.2f, 0);
  mdl_shape_at(75, 0.0f, 0.21f, 0.0f, 0.15f, 0.035f, 0.15f, draw_machine_black, 43);
  cyl(v3(0.0f, 0.2f, 0.0f), v3(0.0f, 0.74f, 0.0f), 0.055f, draw_machine_black, 43);
  // Five coils climb the mast from 0.28 to 0.62 and shrink from radius 0.185 to 0.101.
  for (int32_t j = 0; j < 5; j++) {
    float r = 0.185f - 0.021f * (float)j;
    mdl_shape_at(75, 0.0f, 0.28f + 0.085f * (float)j, 0.0f, r, 0.022f, r, draw_machine_rust, 4);
  }
  for (int32_t j = 0; j < 3; j++) {
    // Stays stand at angle a, 120 degrees apart; the prongs that reach up round the ball are
    // turned 0.5 rad further, so the two sets do not line up.
    float a = 2.094f * (float)j, b = a + 0.5f;
    cyl(v3(0.17f * math_sin(a), 0.2f, 0.17f * math_cos(a)), v3(0.1f * math_sin(a), 0.7f, 0.1f * math_cos(a)), 0.011f,
        draw_joint_grey, 43);
    beam(v3(0.09f * math_sin(b), 0.74f, 0.09f * math_cos(b)), v3(0.155f * math_sin(b), 0.9f, 0.155f * math_cos(b)),
         0.014f, -0.5f, draw_joint_grey, 43);
  }
  mdl_shape_at(75, 0.0f, 0.735f, 0.0f, 0.1f, 0.03f, 0.1f, S, 4);
  mdl_glow_ellipsoid_at(0.0f, 0.86f, 0.0f, 0.105f, 0.105f, 0.105f, 0.4f, 0.8f, 1.0f,
                        4.75f + 1.25f * math_sin(9.0f * game_time + unit->pos_x));
  seg(0.0f, 0.86f, 0.0f, AXIS_Y, 0.128f, 0.012f, draw_joint_grey, 43);
  // The beam call takes no glow value, so the arcs get theirs through the global. It is restored
  // after the loop, or later parts would be drawn at 3.0.
  float saved_glow = mdl_glow;
  mdl_glow = 3.0f;
  for (int32_t j = 0; j < 3; j++) {
    // th carries the arcs quickly round the ball while psi moves their ends up and down at another
    // rate. Each arc runs from radius 0.12 near the ball to 0.27, one radian further on, with its
    // outer end between 0.4 and 0.8 high.
    float th = 2.1f * (float)j + 7.0f * game_time, psi = 5.3f * game_time + (float)j;
    beam(v3(0.12f * math_cos(th), 0.86f + 0.1f * math_sin(psi), 0.12f * math_sin(th)),
         v3(0.27f * math_cos(th + 1.0f), 0.6f + 0.2f * math_sin(1.3f * psi), 0.27f * math_sin(th + 1.0f)), 0.006f,
         0.0f, arc, 5);
  }
  mdl_glow = saved_glow;
  mdl_glow_post(0.0f, 0.1f, 0.225f, 0.068f, 0.4f, 0.8f, 1.0f, 5.0f);
  mdl_post_with_rungs(0.0f, 0.02f, 0.18f - 0.1f * p, 0.55f - 0.1f * p, 0.028f, 2, S);
  fx_muzzle_mark(0.0f, 0.02f, 0.55f - 0.1f * p);
  mdl_pop();
}

// ---- kind 28, the long-barrel walker ----------------------------------------------------------

void draw_machine_28_full(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  float p = pulse(unit);
  mdl_push();
  draw_machine_legs(4, 0.6f, 0.18f, 0.62f, 0.05f, unit, c);
  mdl_translate(0.0f, 0.68f - 0.4f * draw_machine_collapse, 0.0f);
  // Placed after the legs and the body translate, so the hull pitches about its own centre as the
  // unit walks.
  mdl_rotate_x(0.06f * anim_walk_amount(unit));
  mdl_shape_at(72, 0.0f, 0.0f, 0.0f, 0.25f, 0.12f, 0.44f, P, 4);
  mdl_shape_at(70, 0.0f, 0.1f, 0.1f, 0.15f, 0.03f, 0.2f, P, 4);
  draw_machine_vent(0.2f, 0.1f, 0.42f, 0);
  mdl_shape_at(70, 0.0f, 0.15f, -0.22f, 0.17f, 0.065f, 0.15f, S, 4);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_push();
    mdl_translate(0.255f * s, 0.03f, -0.12f);
    mdl_rotate_y(s * MATH_HALF_PI);
    mdl_shape_at(68, 0.0f, 0.0f, 0.0f, 0.2f, 0.09f, 0.022f, S, 4);
    mdl_pop();
    // The sign s also changes the height: the left antenna ends at 0.36 and the right one at 0.48.
    cyl(v3(0.12f * s, 0.2f, -0.3f), v3(0.14f * s, 0.42f + 0.06f * s, -0.36f), 0.005f, draw_joint_grey, 43);
  }
  // The sensor head has its own push, closed before the gun's translate, so the recoil below does
  // not move it.
  mdl_push();
  mdl_translate(0.0f, 0.2f, 0.2f);
  mdl_shape_at(75, 0.0f, -0.07f, 0.0f, 0.1f, 0.035f, 0.1f, draw_machine_black, 43);
  mdl_shape_at(74, 0.0f, 0.0f, 0.0f, 0.12f, 0.1f, 0.15f, S, 4);
  // The eye pulses between 5 and 9 while the unit is riding and holds a steady 2 otherwise. riding
  // is 0 outside PLAY and for a record with no battle slot.
  float eye = riding(unit) ? 2.0f + 5.0f + 2.0f * math_sin(9.0f * game_time) : 2.0f;
  mdl_glow_post(0.0f, 0.02f, 0.165f, 0.085f, 1.0f, 0.12f, 0.08f, eye);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_push();
    mdl_translate(0.125f * s, 0.02f, 0.06f);
    mdl_rotate_y(s * MATH_HALF_PI);
    mdl_shape_at(68, 0.0f, 0.0f, 0.0f, 0.09f, 0.075f, 0.016f, P, 4);
    mdl_pop();
  }
  mdl_glow_post(0.085f, 0.105f, 0.07f, 0.026f, 1.0f, 0.12f, 0.08f, 1.5f);
  mdl_pop();
  // The gun frame slides back by up to 0.12 with its barrel and muzzle mark, so the positions
  // below carry no pulse term. The mark at 0.89 sits just past the barrel end at 0.88.
  mdl_translate(0.0f, 0.05f, 0.4f - 0.12f * p);
  mdl_shape_at(72, 0.0f, 0.0f, 0.0f, 0.075f, 0.075f, 0.13f, P, 4);
  cyl(v3(0.0f, 0.0f, 0.06f), v3(0.0f, 0.0f, 0.88f), 0.036f, S, 4);
  for (int32_t i = 0; i < 2; i++)
    mdl_box_at(i == 0 ? -0.04f : 0.04f, 0.0f, 0.8f, 0.014f, 0.03f, 0.045f, 0.006f, draw_joint_grey, 43);
  fx_muzzle_mark(0.0f, 0.0f, 0.89f);
  mdl_pop();
}

// ---- kind 29, the tank -----------------------------------------------------------------------

void draw_machine_29_full(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  float p = pulse(unit);
  mdl_push();
  // Must come before the tracks, which are drawn later in this function, so that they do not use
  // another machine's travel.
  take_track_travel();
  if (anim_feet_active()) draw_machine_tilt(0.2f, 0.5f);
  draw_machine_anchor_set();
  // Collapse is applied before the tracks here, so the whole tank sinks by up to 0.3; on the
  // variant chassis the tracks stay in place.
  mdl_translate(0.0f, -0.3f * draw_machine_collapse, 0.0f);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_push();
    mdl_translate(0.36f * s, 0.19f, 0.0f);
    draw_machine_track(s, 0.105f, 0.165f, 0.54f, 5, c);
    mdl_box_at(0.01f * s, 0.2f, -0.02f, 0.145f, 0.012f, 0.42f, 0.006f, P, 4);
    mdl_translate(0.01f * s, 0.165f, 0.47f);
    mdl_rotate_x(0.75f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.145f, 0.012f, 0.08f, 0.006f, P, 4);
    mdl_pop();
    // A strut runs from the hull back and outward to the pad drawn next. Both use x = 0.58 * s and
    // z = -0.53, so move them together.
    beam(v3(0.22f * s, 0.43f, -0.24f), v3(0.58f * s, 0.12f, -0.53f), 0.045f, 0.0f, S, 4);
    mdl_shape_at(69, 0.58f * s, 0.05f, -0.53f, 0.16f, 0.07f, 0.18f, P, 4);
  }
  mdl_translate(0.0f, 0.5f, 0.0f);
  mdl_shape_at(72, 0.0f, 0.0f, 0.0f, 0.31f, 0.16f, 0.43f, P, 4);
  draw_machine_vent(0.28f, 0.13f, 0.42f, 1);
  mdl_box_at(0.0f, 0.02f, 0.415f, 0.17f, 0.04f, 0.025f, 0.01f, draw_machine_black, 43);
  mdl_glow_box_at(0.0f, 0.02f, 0.438f, 0.13f, 0.012f, 0.008f, 1.0f, 0.45f, 0.1f, 4.0f);
  for (int32_t i = 0; i < 4; i++) {
    float x = -0.15f + 0.1f * (float)i;
    cyl(v3(x, 0.14f, -0.33f), v3(x, 0.32f, -0.3f), 0.038f, draw_machine_rust, 4);
    mdl_ellipsoid_at(x, 0.32f, -0.3f, 0.036f, 0.06f, 0.036f, S, 4);
  }
  // The gun mount starts here, 0.2 above the hull centre. The ring and the cheek plates are drawn
  // before the pitch, so they stay level as the gun is raised.
  mdl_translate(0.0f, 0.2f, 0.06f);
  mdl_shape_at(75, 0.0f, -0.03f, 0.0f, 0.23f, 0.045f, 0.23f, draw_machine_black, 43);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_shape_at(73, 0.165f * s, 0.07f, 0.0f, 0.035f, 0.13f, 0.11f, P, 4);
    seg(0.19f * s, 0.08f, 0.0f, AXIS_X, 0.05f, 0.03f, draw_joint_grey, 43);
  }
  // A carried tank in PLAY holds its gun higher, at 0.85 rad instead of 0.5.
  float e = carried(unit) ? 0.85f : 0.5f;
  mdl_translate(0.0f, 0.08f, 0.0f);
  // Negative pitch raises the gun. Firing takes off up to 0.1 rad, so a pulse of 1 brings 0.5 down
  // to 0.4.
  mdl_rotate_x(0.1f * p - e);
  mdl_shape_at(72, 0.0f, 0.0f, -0.02f, 0.125f, 0.11f, 0.2f, P, 4);
  // Comes after the pitch, so the 0.15 recoil runs along the raised barrel. The breech block above
  // does not slide with it.
  mdl_translate(0.0f, 0.0f, 0.12f - 0.15f * p);
  cyl(v3(0.0f, 0.0f, -0.06f), v3(0.0f, 0.0f, 0.9f), 0.068f, S, 4);
  cyl(v3(0.0f, 0.0f, -0.06f), v3(0.0f, 0.0f, 0.36f), 0.088f, P, 4);
  for (int32_t i = 0; i < 3; i++) seg(0.0f, 0.0f, 0.04f + 0.15f * (float)i, AXIS_Z, 0.102f, 0.018f, draw_joint_grey, 43);
  seg(0.0f, 0.0f, 0.91f, AXIS_Z, 0.108f, 0.085f, P, 4);
  // The bore reaches 1.0, slightly past the collar's front at 0.91 + 0.085 = 0.995, so it stays
  // visible. The muzzle mark uses the same 1.0 inside the recoiling frame.
  cyl(v3(0.0f, 0.0f, 0.95f), v3(0.0f, 0.0f, 1.0f), 0.06f, draw_vent_black, 6);
  for (int32_t i = 0; i < 2; i++) {
    float x = i == 0 ? -0.1f : 0.1f;
    cyl(v3(x, -0.07f, -0.05f), v3(x, -0.07f, 0.5f), 0.026f, P, 4);
  }
  fx_muzzle_mark(0.0f, 0.0f, 1.0f);
  mdl_pop();
}
