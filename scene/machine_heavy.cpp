// The heavy machines: the rolling orb on three legs (kind 13), the eight-legged platform (kind
// 9), the tripod with its gun head (kind 15, full and simple), the walker that carries riders
// (kind 30), and the stand-alone preview unit that shows any kind outside a battle.
#include <cstdint>
#include <cstring>

#include "battle/battle.h"
#include "data/tables.h"
#include "scene/machine_local.h"
#include "scene/soldier.h"

using namespace machine_local;

// ---- kind 13, the rolling orb ------------------------------------------------------------------

void draw_machine_13_full(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  mdl_push();
  // The legs are drawn in the unit's base frame. The translate that follows moves just the ball,
  // so bob and collapse must stay after this call or the legs would get them too.
  draw_machine_legs(3, 0.3f, 0.16f, 0.34f, 0.05f, unit, c);
  int32_t ready = anim_feet_active();
  float bob = ready ? 0.0f : 0.04f * math_sin(2.0f * unit->track_phase) * unit->move_blend;
  // At collapse 0 the centre is at 0.42 and the ball's underside at 0.165. At collapse 1 the
  // centre is at 0.17, less than the 0.255 radius, so the ball sinks partly below the base plane.
  mdl_translate(0.0f, 0.42f - 0.25f * draw_machine_collapse + bob, 0.0f);
  // The mark is set before the roll below. Placed after it, the firing point would travel round
  // with the turning ball instead of staying in front.
  fx_muzzle_mark(0.0f, 0.0f, 0.278f);
  if (ready)
    mdl_rotate_x(0.8f * (anim_pose_current->lean_fwd + anim_pose_current->lean_side));
  else
    mdl_rotate_x(0.4f * unit->track_phase);
  mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 0.255f, 0.255f, 0.255f, P, 4);
  seg(0.0f, 0.0f, 0.0f, AXIS_Y, 0.276f, 0.032f, S, 3);
  seg(0.0f, 0.0f, 0.0f, AXIS_X, 0.27f, 0.024f, S, 4);
  seg(0.0f, 0.0f, 0.0f, AXIS_Z, 0.27f, 0.024f, S, 4);
  // Ranges from 1.5 to 7.5. The pos_x term shifts the phase, so orbs standing at different x do
  // not pulse together.
  float glow = 4.5f + 3.0f * math_sin(9.0f * game_time + 3.0f * unit->pos_x);
  // Six ports share one set of +z parts: f 0 to 3 are quarter turns about y, 4 and 5 pitch the
  // same parts to the top and the bottom.
  for (int32_t f = 0; f < 6; f++) {
    mdl_push();
    if (f < 4)
      mdl_rotate_y((float)f * MATH_HALF_PI);
    else
      mdl_rotate_x(f == 4 ? -MATH_HALF_PI : MATH_HALF_PI);
    seg(0.0f, 0.0f, 0.255f, AXIS_Z, 0.095f, 0.03f, draw_machine_black, 43);
    mdl_glow_ellipsoid_at(0.0f, 0.0f, 0.278f, 0.055f, 0.055f, 0.016f, 1.0f, 0.25f, 0.05f, glow);
    mdl_pop();
  }
  // The studs sit at 22.5 degrees plus 45 per step, pitched up and down in turn by 0.62 rad, which
  // keeps them between the ports. Each starts at 0.24, inside the 0.255 radius, so no gap shows at
  // its root.
  for (int32_t i = 0; i < 8; i++) {
    mdl_push();
    mdl_rotate_y((float)i * MATH_PI / 4.0f + MATH_PI / 8.0f);
    mdl_rotate_x((i & 1) ? 0.62f : -0.62f);
    cyl(v3(0.0f, 0.0f, 0.24f), v3(0.0f, 0.0f, 0.275f), 0.024f, draw_joint_grey, 43);
    mdl_pop();
  }
  mdl_pop();
}

// ---- kind 9, the eight-legged platform -------------------------------------------------------

void draw_machine_9_full(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float* A = c->rgb[COLOUR_ACCENT];
  float t = game_time, coll = draw_machine_collapse, walk = unit->move_blend;
  // Body height: 1.15 at rest, 0.75 at full collapse, with a slow sway of 0.04 either way. Hips,
  // knees and hull all derive from it, so they move together.
  float hb = 1.15f - 0.4f * coll + 0.04f * math_sin(1.5f * t);
  int32_t ready = anim_feet_active();
  mdl_push();
  // Two frames are kept: legs_frame without tilt for the feet, and body with the tilt for the
  // hull. The legs are drawn in the first, so tilting the hull does not drag the feet along the
  // ground.
  Mat34 legs_frame = mdl_matrix;
  if (ready) draw_machine_tilt(hb, 0.8f);
  Mat34 body = mdl_matrix;
  mdl_matrix = legs_frame;
  int32_t spur = game_state != WORLD;
  for (int32_t i = 0; i < 8; i++) {
    float a = (float)i * MATH_PI / 4.0f + MATH_PI / 8.0f;
    float s = math_sin(a), co = math_cos(a);
    // Even and odd legs are half a cycle apart, so four lift while the other four stand. The clamp
    // at zero turns the negative half of the sine into ground contact; the peak is 0.25 at full
    // walk.
    float lift = math_fmax(0.0f, math_sin(MATH_PI * (float)(i % 2) + 0.8f * unit->track_phase)) * 0.25f * walk;
    Vec3 hip = v3(0.35f * s, hb - 0.1f, 0.35f * co);
    Vec3 knee = v3(0.85f * s, math_fmax(0.12f, hb + 0.4f + lift - 0.4f * coll), 0.85f * co);
    Vec3 foot = v3(s, 0.05f + lift, co);
    if (ready) {
      // The hip is carried through the tilted body matrix to world space and back into the
      // untilted leg frame, so the leg's upper end stays attached to the tilted hull.
      hip = anim_world_to_model(vec3_transform_point(&body, hip.x, hip.y, hip.z));
      foot = anim_foot_local(i, foot.x, 0.05f, foot.z);
      float dx = foot.x - hip.x, dz = foot.z - hip.z;
      float d = math_sqrt(dx * dx + dz * dz);
      // The knee sits 77% of the way from hip to foot and drops as the leg stretches. The nominal
      // reach is 1.0 - 0.35 = 0.65 and gives no change; a reach of 1.0 lowers the knee by 0.175.
      // The clamp limits this to 0.2 up and 0.25 down.
      knee = v3(hip.x + 0.77f * dx, hb + 0.4f + 0.7f * (foot.y - 0.05f) - 0.5f * math_clamp(d - 0.65f, -0.4f, 0.5f),
                hip.z + 0.77f * dz);
    }
    // Applied after both branches, so cyclic and planted legs get the same ground limits.
    foot = draw_keep_above_ground(foot, 0.04f);
    knee = draw_keep_above_ground(knee, 0.07f);
    draw_machine_leg(hip, knee, foot, 0.082f, c, spur);
    mdl_glow_box_at(foot.x, foot.y + 0.085f, foot.z, 0.022f, 0.014f, 0.022f, 0.2f, 1.0f, 0.85f, 2.5f);
  }
  // Back to the tilted frame for the hull. The anchor is set here, before the translate to body
  // height.
  mdl_matrix = body;
  draw_machine_anchor_set();
  mdl_translate(0.0f, hb, 0.0f);
  mdl_shape_at(72, 0.0f, 0.0f, 0.0f, 0.5f, 0.31f, 0.5f, P, 4);
  mdl_shape_at(75, 0.0f, -0.27f, 0.0f, 0.34f, 0.06f, 0.34f, draw_machine_black, 43);
  mdl_shape_at(75, 0.0f, 0.3f, 0.0f, 0.37f, 0.05f, 0.37f, S, 4);
  mdl_shape_at(75, 0.0f, 0.39f, 0.0f, 0.26f, 0.05f, 0.26f, draw_machine_black, 43);
  draw_machine_vent(0.36f, 0.2f, 0.47f, 1);
  for (int32_t k = 0; k < 4; k++) {
    mdl_push();
    mdl_rotate_y((float)k * MATH_HALF_PI + MATH_PI / 4.0f);
    mdl_translate(0.0f, 0.03f, 0.56f);
    mdl_rotate_x(-0.1f);
    mdl_shape_at(68, 0.0f, 0.0f, 0.0f, 0.2f, 0.17f, 0.05f, P, 4);
    mdl_pop();
  }
  // Six fins 60 degrees apart (1.0472 rad) circle slowly. Adding k to the bob's phase makes the
  // rise and fall run round the ring instead of lifting all fins at once.
  for (int32_t k = 0; k < 6; k++) {
    mdl_push();
    mdl_rotate_y((float)k * 1.0472f + 0.3f * t);
    mdl_translate(0.0f, 0.38f + 0.03f * math_sin(2.0f * t + (float)k), 0.3f);
    mdl_rotate_x(-0.5f);
    mdl_shape_at(73, 0.0f, 0.0f, 0.0f, 0.12f, 0.27f, 0.04f, P, 4);
    mdl_glow_box_at(0.0f, 0.0f, 0.041f, 0.012f, 0.14f, 0.006f, A[0], A[1], A[2], 2.0f);
    mdl_pop();
  }
  // The push confines the core's two-axis spin; without it the front lamps and the gun below would
  // tumble too.
  mdl_push();
  mdl_translate(0.0f, 0.64f + 0.05f * math_sin(2.0f * t), 0.0f);
  mdl_rotate_y(t);
  mdl_rotate_x(0.7f * t);
  mdl_glow_ellipsoid_at(0.0f, 0.0f, 0.0f, 0.14f, 0.14f, 0.14f, A[0], A[1], A[2], 3.5f + 1.2f * math_sin(4.0f * t));
  seg(0.0f, 0.0f, 0.0f, AXIS_Y, 0.205f, 0.012f, draw_joint_grey, 43);
  seg(0.0f, 0.0f, 0.0f, AXIS_X, 0.185f, 0.012f, draw_joint_grey, 43);
  mdl_pop();
  mdl_box_at(0.0f, -0.06f, 0.46f, 0.2f, 0.085f, 0.08f, 0.03f, S, 4);
  glow_post(0.0f, -0.05f, 0.54f, 0.07f, A, 6.0f);
  for (int32_t i = 0; i < 2; i++) glow_post(i == 0 ? -0.13f : 0.13f, -0.04f, 0.53f, 0.038f, A, 4.5f);
  mdl_post_with_rungs(0.0f, -0.22f, 0.34f, 0.77f, 0.05f, 3, S);
  // Matches the 0.77 barrel end passed above. This gun has no recoil, so neither value has a pulse
  // term.
  fx_muzzle_mark(0.0f, -0.22f, 0.77f);
  mdl_pop();
}

// ---- kind 15, the tripod with a gun head -------------------------------------------------------

void draw_machine_15_full(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  float p = pulse(unit), t = game_time;
  mdl_push();
  draw_machine_legs(3, 1.0f, 0.12f, 0.52f, 0.06f, unit, c);
  mdl_translate(0.0f, 1.15f - 0.4f * draw_machine_collapse, 0.0f);
  mdl_shape_at(72, 0.0f, 0.0f, 0.0f, 0.17f, 0.17f, 0.17f, S, 4);
  mdl_shape_at(75, 0.0f, 0.17f, 0.0f, 0.13f, 0.03f, 0.13f, draw_machine_black, 43);
  // Translations add up: the head's origin is 0.34 above the 1.15 body joint, at 1.49 before
  // collapse. Everything down to the final pop is placed from there.
  mdl_translate(0.0f, 0.34f, 0.0f);
  mdl_ellipsoid_at(0.0f, 0.0f, -0.02f, 0.22f, 0.2f, 0.22f, S, 4);
  mdl_push();
  mdl_translate(0.0f, 0.01f, -0.02f);
  mdl_rotate_x(-0.1f);
  mdl_shape_at(69, 0.0f, 0.05f, 0.0f, 0.232f, 0.175f, 0.235f, P, 4);
  mdl_pop();
  seg(0.0f, 0.0f, 0.17f, AXIS_Z, 0.168f, 0.05f, P, 4);
  mdl_glow_post(0.0f, 0.0f, 0.23f, 0.125f, 1.0f, 0.12f, 0.08f, 5.0f + math_sin(6.0f * t));
  mdl_push();
  mdl_translate(0.0f, 0.165f, 0.17f);
  mdl_rotate_x(0.18f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.15f, 0.012f, 0.1f, 0.006f, S, 4);
  mdl_pop();
  // The sign x mirrors position, roll and yaw together, so one plate description serves both
  // sides.
  for (int32_t i = 0; i < 2; i++) {
    float x = i == 0 ? -1.0f : 1.0f;
    seg(0.215f * x, 0.02f, -0.04f, AXIS_X, 0.07f, 0.03f, draw_machine_black, 43);
    mdl_push();
    mdl_translate(0.27f * x, 0.13f, -0.07f);
    mdl_rotate_z(-0.35f * x);
    mdl_rotate_y(x * MATH_HALF_PI);
    mdl_shape_at(68, 0.0f, 0.0f, 0.0f, 0.12f, 0.19f, 0.024f, P, 4);
    mdl_pop();
  }
  mdl_shape_at(72, 0.0f, -0.2f, -0.02f, 0.07f, 0.065f, 0.16f, P, 4);
  // Both ends slide back by 0.1 * p, so the barrel recoils without changing length: at p = 1 it
  // runs from -0.02 to 0.74. The muzzle mark below uses the same expression and must change with
  // it.
  mdl_post_with_rungs(0.0f, -0.2f, 0.08f - 0.1f * p, 0.84f - 0.1f * p, 0.034f, 4, S);
  cyl(v3(0.0f, -0.13f, 0.02f), v3(0.0f, -0.13f, 0.24f), 0.022f, draw_machine_black, 43);
  draw_machine_vent(0.14f, 0.12f, 0.23f, 0);
  fx_muzzle_mark(0.0f, -0.2f, 0.84f - 0.1f * p);
  mdl_pop();
}

// Simple version built from boxes. It keeps the full model's joint heights (1.15 and 0.34), leg
// measures and muzzle position, so switching between the two leaves the firing point where it was.
// Its eye takes the accent colour, where the full model's is a fixed red.
void draw_machine_15(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float* A = c->rgb[COLOUR_ACCENT];
  float p = pulse(unit);
  mdl_push();
  draw_machine_legs_simple(3, 1.0f, 0.12f, 0.52f, 0.06f, unit, c);
  mdl_translate(0.0f, 1.15f - 0.4f * draw_machine_collapse, 0.0f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.16f, 0.2f, 0.16f, 0.08f, S, 4);
  mdl_translate(0.0f, 0.34f, 0.0f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.24f, 0.22f, 0.22f, 0.2f, P, 4);
  mdl_box_at(0.0f, 0.0f, 0.18f, 0.16f, 0.16f, 0.08f, 0.08f, S, 4);
  mdl_glow_box_at(0.0f, 0.0f, 0.26f, 0.1f, 0.1f, 0.015f, A[0], A[1], A[2], 5.0f + math_sin(6.0f * game_time));
  // The barrel box reaches 0.3 + 0.5 = 0.8 and the tip block 0.83, so the mark at 0.84 lies just
  // ahead of the metal. All three share the recoil term.
  mdl_box_at(0.0f, -0.2f, 0.3f - 0.1f * p, 0.04f, 0.04f, 0.5f, 0.03f, S, 4);
  mdl_box_at(0.0f, -0.2f, 0.78f - 0.1f * p, 0.06f, 0.06f, 0.05f, 0.02f, P, 4);
  for (int32_t i = 0; i < 2; i++) {
    float x = i == 0 ? -1.0f : 1.0f;
    mdl_push();
    mdl_translate(0.26f * x, 0.12f, -0.06f);
    mdl_rotate_z(-0.4f * x);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.03f, 0.2f, 0.14f, 0.02f, P, 4);
    mdl_pop();
  }
  draw_machine_panels(0.24f, 0.2f, 0.22f, c, 0);
  fx_muzzle_mark(0.0f, -0.2f, 0.84f - 0.1f * p);
  mdl_pop();
}

// ---- kind 30, the walker that carries riders ---------------------------------------------------

namespace {

// The walker is painted from these fixed colours instead of the per-kind colour rows that the
// other models in this file read.
const float W_OLIVE[3] = {0.38f, 0.27f, 0.14f};
const float W_RUST[3] = {0.26f, 0.105f, 0.045f};
const float W_HULL[3] = {0.105f, 0.1f, 0.085f};
const float W_STEEL[3] = {0.32f, 0.33f, 0.3f};
const float W_BELLY[3] = {0.1f, 0.11f, 0.12f};

// A frame at point o turned to the leg's outward heading (x, z).
void enter_leg_frame(Vec3 o, float x, float z) {
  // Leaves the current matrix changed, so callers push first and pop afterwards. With x = z = 1
  // the turn is 45 degrees and local +z points outward over that corner.
  mdl_translate(o.x, o.y, o.z);
  mdl_rotate_y(math_atan2(x, z));
}

// Draws one leg from three joints given in the caller's frame. x and z are the corner signs (-1 or
// 1) and set the outward direction; s is the death progress from 0 to 1 and affects just the roll
// of the foot. Pushes and pops balance, so the caller's matrix is kept.
void walker_leg(Vec3 hip, Vec3 knee, Vec3 foot, float x, float z, float s) {
  seg(hip.x, hip.y, hip.z, AXIS_X, 0.27f, 0.2f, draw_machine_black, 43);
  shaped(73, hip, knee, 0.24f, 0.27f, 0.0f, W_HULL, 4);
  seg(knee.x, knee.y, knee.z, AXIS_X, 0.23f, 0.27f, W_STEEL, 43);
  seg(knee.x, knee.y, knee.z, AXIS_X, 0.12f, 0.3f, draw_machine_black, 43);
  cyl(knee, foot, 0.085f, draw_machine_black, 43);
  Vec3 kf = vec3_sub(foot, knee);
  // The shin armour covers 8% to 80% of the way from knee to foot, which leaves the black inner
  // cylinder showing at both joints.
  shaped(73, vec3_add(knee, vec3_scale(kf, 0.08f)), vec3_add(knee, vec3_scale(kf, 0.8f)), 0.17f, 0.2f, 0.0f, W_HULL, 4);
  // The hydraulic rod runs outside the thigh, from the hip to the knee.
  Vec3 out = v3(0.3f * x, 0.0f, 0.3f * z);
  cyl(vec3_add(hip, out), vec3_add(knee, out), 0.05f, W_STEEL, 43);
  Vec3 hk = vec3_add(hip, vec3_scale(vec3_sub(knee, hip), 0.45f));
  mdl_push();
  enter_leg_frame(hk, x, z);
  mdl_rotate_x(0.48f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.24f, 0.09f, 0.39f, 0.03f, W_OLIVE, 14);
  mdl_box_at(0.0f, 0.095f, 0.0f, 0.2f, 0.012f, 0.08f, 0.006f, W_RUST, 3);
  mdl_pop();
  Vec3 kp = vec3_add(knee, vec3_scale(kf, 0.4f));
  mdl_push();
  enter_leg_frame(kp, x, z);
  mdl_translate(0.0f, 0.0f, 0.12f);
  mdl_rotate_x(-0.18f);
  mdl_shape_at(68, 0.0f, 0.0f, 0.0f, 0.2f, 0.38f, 0.07f, W_OLIVE, 14);
  mdl_box_at(0.0f, 0.2f, 0.06f, 0.21f, 0.03f, 0.03f, 0.01f, W_STEEL, 43);
  mdl_pop();
  mdl_push();
  enter_leg_frame(foot, x, z);
  // The sole rolls as the walker dies, opposite to the hull's 0.22 roll, so at s = 1 the feet
  // still lie about flat.
  mdl_rotate_z(-0.22f * s);
  mdl_shape_at(72, 0.0f, 0.0f, 0.0f, 0.31f, 0.13f, 0.32f, W_HULL, 4);
  mdl_shape_at(75, 0.0f, 0.1f, 0.0f, 0.25f, 0.03f, 0.25f, W_STEEL, 43);
  for (int32_t i = 0; i < 2; i++)
    mdl_box_at(i == 0 ? -0.17f : 0.17f, -0.025f, 0.3f, 0.11f, 0.07f, 0.22f, 0.04f, W_STEEL, 43);
  mdl_pop();
}

}  // namespace

void draw_machine_30(const Unit* unit) {
  float t = game_time;
  // Global switch, cleared on the last line. An early return added in between would leave later
  // models drawing with the remap on.
  mdl_material_remap = 1;
  // Riders of this walker: a kind-31 rider takes mount 0 on the walker's own column, else 1; a
  // living kind-32 rider powers the core.
  int32_t rider[2] = {-1, -1};
  int32_t core = 0;
  // -1 for a record outside the battle arrays. The scan is then skipped, both mounts draw as
  // wrecks and the core stays dim.
  int32_t self = slot_of(unit);
  if (self >= 0) {
    for (int32_t j = 0; j < battle_unit_count && j < BATTLE_UNIT_SLOTS; j++) {
      // The link holds the carrier's slot plus one, so 0 can mean no carrier: riders of the walker
      // in slot 0 hold 1.
      if (unit_carrier_link[j] != 1 + self) continue;
      const Unit* r = &battle_units[j];
      // A dead rider is recorded too: its mount still takes the rider's facing, while the alive
      // test further down chooses the wreck.
      if (r->kind == 31) rider[r->cell_x == unit->cell_x ? 0 : 1] = j;
      if (r->kind == 32 && r->alive) core = 1;
    }
  }
  // Death progress, easing from 0 to 1 over the first 1.4 of dead_time. live is its complement and
  // fades the sway and most of the glows.
  float s = unit->dead_time > 0.0f ? math_smoothstep(0.0f, 1.4f, unit->dead_time) : 0.0f;
  float live = 1.0f - s;
  mdl_push();
  // The model's centre lies half a unit off the record's origin in x and z. In death it also sinks
  // by up to 1.4.
  mdl_translate(-0.5f, -1.4f * s, 0.5f);
  if (unit->dead_time > 0.0f) {
    // The pitch appears at once on death and eases out, while the roll eases in, so the hull jolts
    // first and then settles on its side.
    mdl_rotate_x(-0.07f * (1.0f - s));
    mdl_rotate_z(0.22f * s);
  }
  // A dying walker gives up its planted feet, so the collapse below blends from the nominal leg
  // positions.
  int32_t ready = anim_feet_active() && unit->alive;
  for (int32_t i = 0; i < 4; i++) {
    float x = (i & 1) ? 1.0f : -1.0f, z = (i & 2) ? 1.0f : -1.0f;
    int32_t rear = z < 0.0f;
    // 1.57 is about a quarter cycle, so the four feet reach their highest point one after another.
    float lift = math_fmax(0.0f, math_sin(1.57f * (float)i + unit->track_phase)) * 0.3f * unit->move_blend;
    Vec3 hip = v3(0.68f * x, 2.1f, 0.65f * z);
    Vec3 knee = v3(1.22f * x, 1.55f + lift, 1.22f * z);
    Vec3 foot = v3(1.02f * x, 0.1f + lift, 1.03f * z);
    if (ready) {
      foot = anim_foot_local(i, foot.x, 0.1f, foot.z);
      // Puts the knee near its nominal place when the foot is there: a foot at 1.02 gives 0.612 +
      // 0.6 = 1.212 against 1.22 above. The knee rises by 0.7 of the foot's lift.
      knee = v3(0.6f * foot.x + 0.6f * x, 1.55f + 0.7f * (foot.y - 0.1f), 0.6f * foot.z + 0.6f * z);
    }
    // The rear knees drop from 1.55 to 0.78 as soon as death starts; all four legs then blend by s
    // to the splayed end positions.
    if (unit->dead_time > 0.0f && rear) {
      knee = v3(1.22f * x, 0.78f, 1.22f * z);
      foot = v3(1.38f * x, 0.1f + lift, 0.85f * z);
    }
    if (s > 0.0f) {
      Vec3 kt = v3(1.32f * x, rear ? 0.6f : 0.95f, 1.32f * z), ft = v3(1.75f * x, 0.12f, 1.75f * z);
      knee = vec3_lerp(knee, &kt, s);
      foot = vec3_lerp(foot, &ft, s);
    }
    walker_leg(hip, knee, foot, x, z, s);
  }
  draw_machine_anchor_set();
  float lift = ready ? anim_pose_current->bounce : 0.0f;
  // The pose bounce moves the hull alone, since the legs are already drawn.
  mdl_translate(0.0f, 2.3f + 0.02f * math_sin(0.8f * t) * live + lift, 0.0f);
  mdl_box_at(0.0f, -0.12f, 0.0f, 0.87f, 0.3f, 0.87f, 0.06f, W_HULL, 4);
  mdl_box_at(0.0f, -0.49f, 0.0f, 0.68f, 0.08f, 0.68f, 0.04f, W_BELLY, 4);
  for (int32_t k = 0; k < 4; k++) {
    mdl_push();
    mdl_rotate_y((float)k * MATH_HALF_PI);
    for (int32_t i = 0; i < 2; i++) {
      float px = i == 0 ? -0.46f : 0.46f;
      mdl_push();
      mdl_translate(px, 0.04f, 0.88f);
      mdl_rotate_x(-0.12f);
      // The parity of k + i picks the paint: side 0 has rust at -0.46 and olive at 0.46, side 1
      // the reverse.
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.41f, 0.34f, 0.09f, 0.03f, ((k + i) & 1) ? W_OLIVE : W_RUST, 14);
      mdl_box_at(0.0f, 0.36f, 0.0f, 0.41f, 0.025f, 0.1f, 0.01f, W_STEEL, 43);
      mdl_box_at(0.2f, -0.12f, 0.095f, 0.1f, 0.07f, 0.012f, 0.006f, W_HULL, 3);
      mdl_pop();
    }
    mdl_box_at(0.0f, -0.32f, 0.93f, 0.055f, 0.18f, 0.08f, 0.02f, W_STEEL, 43);
    mdl_push();
    mdl_translate(0.0f, -0.37f, 1.01f);
    mdl_rotate_x(0.28f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.72f, 0.13f, 0.04f, 0.02f, W_HULL, 4);
    mdl_pop();
    mdl_pop();
  }
  for (int32_t i = 0; i < 2; i++) {
    float sx = i == 0 ? -1.0f : 1.0f;
    mdl_box_at(0.49f * sx, 0.42f, 0.0f, 0.43f, 0.065f, 0.86f, 0.02f, W_OLIVE, 14);
    mdl_box_at(0.78f * sx, 0.5f, -0.35f, 0.08f, 0.025f, 0.35f, 0.01f, W_RUST, 14);
  }
  mdl_box_at(0.0f, 0.01f, 0.99f, 0.27f, 0.12f, 0.055f, 0.02f, W_BELLY, 4);
  mdl_glow_box_at(0.0f, 0.03f, 1.05f, 0.19f, 0.024f, 0.012f, 1.0f, 0.4f, 0.08f, 3.0f * live);

  for (int32_t j = 0; j < 2; j++) {
    int32_t r = rider[j];
    const Unit* ru = r >= 0 ? &battle_units[r] : nullptr;
    mdl_push();
    // With the -0.5 model offset, mount 0 ends up at x = -0.04, near the walker's own column, and
    // mount 1 at -0.96, one column over. This matches the cell_x test that assigned the riders.
    mdl_translate(j == 0 ? 0.46f : -0.46f, 0.59f, 0.36f);
    // Only the difference in facing is applied, so a rider facing the same way as the walker gets
    // no extra turn.
    if (ru) mdl_rotate_y(ru->facing - unit->facing);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.29f, 0.08f, 0.29f, 0.15f, W_BELLY, 4);
    if (ru && ru->alive) {
      float rr = 0.06f * ru->pulse;
      mdl_translate(0.0f, 0.16f, 0.0f);
      // mdl_shape is global and is put back right after this box, so the following parts keep the
      // caller's value.
      float saved_shape = mdl_shape;
      mdl_shape = -0.2f;
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.27f, 0.15f, 0.3f, 0.04f, W_OLIVE, 14);
      mdl_shape = saved_shape;
      mdl_box_at(0.0f, 0.16f, -0.02f, 0.22f, 0.025f, 0.24f, 0.01f, W_RUST, 3);
      mdl_glow_box_at(0.0f, 0.055f, 0.305f, 0.065f, 0.022f, 0.012f, 1.0f, 0.4f, 0.08f, 3.0f);
      for (int32_t b = 0; b < 2; b++)
        mdl_post_with_rungs(b == 0 ? -0.1f : 0.1f, -0.02f, 0.26f - rr, 1.0f - rr, 0.058f, 3, W_HULL);
      // The muzzle belongs to the rider: its shots start here.
      int32_t saved_index = fx_unit_index;
      fx_unit_index = r;
      fx_muzzle_mark(0.0f, -0.02f, 1.01f - rr);
      fx_unit_index = saved_index;
    } else {
      mdl_rotate_z(0.5f);
      mdl_box_at(0.0f, 0.12f, 0.0f, 0.2f, 0.1f, 0.2f, 0.03f, draw_machine_black, 43);
      beam(v3(0.05f, 0.2f, 0.0f), v3(0.15f, 0.3f, 0.45f), 0.03f, 0.0f, W_STEEL, 43);
      mdl_box_at(-0.1f, 0.24f, -0.05f, 0.14f, 0.02f, 0.12f, 0.01f, W_RUST, 3);
      mdl_glow_box_at(0.05f, 0.2f, 0.15f, 0.04f, 0.03f, 0.03f, 1.0f, 0.25f, 0.04f,
                      (2.0f + math_sin(7.0f * t + (float)j)) * live);
    }
    mdl_pop();
  }

  mdl_push();
  mdl_translate(0.42f, 0.64f, -0.42f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.31f, 0.13f, 0.31f, 0.04f, W_HULL, 4);
  // A living kind-32 rider lifts the core glow from about 1.2 to 1.6 up to about 2.7 to 3.7.
  float cg = core ? 3.2f + 0.48f * math_sin(4.0f * t) : 1.4f + 0.21f * math_sin(4.0f * t);
  mdl_glow_ellipsoid_at(0.0f, 0.27f, 0.0f, 0.16f, 0.22f, 0.16f, 1.0f, 0.16f, 0.02f, cg * live);
  for (int32_t i = 0; i < 3; i++) mdl_shape_at(75, 0.0f, 0.18f + 0.14f * (float)i, 0.0f, 0.2f, 0.02f, 0.2f, W_STEEL, 43);
  for (int32_t k = 0; k < 4; k++) {
    mdl_push();
    mdl_rotate_y((float)k * MATH_HALF_PI);
    mdl_translate(0.0f, 0.16f, 0.24f);
    // Without a powered core the four petals move outward and tip by 0.9 rad; with one they stand
    // upright around it.
    if (!core) {
      mdl_translate(0.0f, 0.04f, 0.08f);
      mdl_rotate_x(0.9f);
    }
    mdl_box_at(0.0f, 0.12f, 0.0f, 0.1f, 0.14f, 0.02f, 0.008f, W_OLIVE, 14);
    mdl_pop();
  }
  // The range test comes first, so a slot of -1 or one past the limit is not used as an index.
  int32_t armed = self >= 0 && self < 40 && unit_barrage_announced[self] != 0;
  float e = armed ? 1.15f : 1.0f;
  mdl_translate(0.0f, 0.49f, -0.16f);
  // A negative angle raises the barrel: 1.0 rad normally, 1.15 when armed. Firing dips it by up to
  // 0.1, and death lowers it to 0.3 rad when unarmed.
  mdl_rotate_x(0.1f * unit->pulse - e + 0.7f * s);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.16f, 0.14f, 0.23f, 0.04f, W_OLIVE, 14);
  mdl_post_with_rungs(0.0f, 0.0f, 0.3f, 1.12f, 0.105f, 4, W_HULL);
  mdl_pop();

  mdl_push();
  mdl_translate(-0.43f, 0.58f, -0.48f);
  if (core) {
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.24f, 0.13f, 0.24f, 0.04f, W_OLIVE, 14);
    for (int32_t i = 0; i < 2; i++) {
      float x = i == 0 ? -0.14f : 0.14f;
      cyl(v3(x, 0.13f, -0.1f), v3(x, 0.33f, 0.1f), 0.03f, draw_machine_black, 43);
      beam(v3(x, 0.13f, 0.15f), v3(x, 0.36f, 0.18f), 0.025f, 0.0f, W_STEEL, 43);
    }
    mdl_box_at(0.0f, 0.38f, 0.05f, 0.2f, 0.06f, 0.18f, 0.02f, W_RUST, 3);
    mdl_glow_box_at(0.0f, 0.2f, 0.25f, 0.08f, 0.05f, 0.01f, 1.0f, 0.4f, 0.08f, 3.0f * live);
  } else {
    mdl_rotate_z(-0.6f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.18f, 0.1f, 0.18f, 0.03f, draw_machine_black, 43);
    beam(v3(0.0f, 0.1f, 0.0f), v3(0.12f, 0.28f, 0.2f), 0.03f, 0.0f, W_STEEL, 43);
    mdl_glow_box_at(0.0f, 0.12f, 0.12f, 0.05f, 0.03f, 0.02f, 1.0f, 0.4f, 0.08f,
                    (2.5f + math_sin(9.0f * t)) * live);
  }
  mdl_pop();
  mdl_pop();
  mdl_material_remap = 0;
}

// ---- the stand-alone preview unit ------------------------------------------------------------

float scene_preview_seed = -1.0f;
int32_t scene_preview_side = 1;
// Negative means off. Zero or more is used directly as the step phase, with full walking blend,
// and replaces the seeded walk.
float scene_preview_walk = -1.0f;
float scene_preview_ground_y = 0.0f;
int32_t scene_preview_aim = 0;
// One record shared by all previews and rewritten on each call, so a pointer to it describes the
// latest preview alone.
Unit scene_preview_record;

// Builds a temporary unit, places it and draws it with the simple models. The scene_preview_
// globals are read at call time, so set them beforehand. A kind out of range returns before any
// state is touched.
void scene_preview_unit(int32_t kind, float x, float z, float scale, float heading) {
  if (kind < 0 || kind > UNIT_KIND_MAX) return;
  Unit* u = &scene_preview_record;
  memset(u, 0, sizeof *u);
  u->kind = kind;
  // Soldiers get item 1, other kinds below 8 get kind + 8 (kind 4 gives 12), and the rest look
  // their weapon up by kind.
  if (unit_kind_is_soldier(kind))
    u->weapon = 1;
  else if (kind < 8)
    u->weapon = kind + 8;
  else
    u->weapon = unit_type_weapon_item(kind);
  u->side = scene_preview_side;
  u->cell_x = u->cell_y = 50;
  u->max_hp = 1;
  u->alive = 1;
  u->pos_x = x;
  // The cleared record would otherwise name item 0, which is a valid index.
  u->item2 = -1;
  float seed = scene_preview_seed;
  u->name_index = seed >= 0.0f ? math_trunc_int(seed) : 0;
  float t = game_time;
  if (seed >= 0.0f) {
    // Aiming starts when the slow sine passes 0.6 and is complete at 0.85. Kinds 4 and 12 skip it,
    // though scene_preview_aim still applies to them.
    u->aim_blend = (kind == 4 || kind == 12) ? 0.0f : math_smoothstep(0.6f, 0.85f, math_sin(0.33f * t + seed));
    float w = math_sin(0.5f * t + 3.0f * seed);
    // Walking needs the gun nearly down, so the two actions do not mix. The blend peaks at 0.9 *
    // 0.55 = 0.495.
    if (w > 0.45f && u->aim_blend < 0.1f) {
      u->track_phase = 5.0f * t + seed;
      u->move_blend = 0.9f * (w - 0.45f);
    }
  }
  if (scene_preview_walk >= 0.0f) {
    u->track_phase = scene_preview_walk;
    u->move_blend = 1.0f;
  }
  if (scene_preview_aim) u->aim_blend = 1.0f;
  int32_t person = unit_kind_is_soldier(kind);
  mdl_material_remap = person ? 0 : 1;
  mdl_identity();
  // Translate comes before scale, so the position is not scaled; only the model's own size is.
  mdl_translate(x, scene_preview_ground_y + 0.02f, z);
  mdl_scale(scale);
  mdl_rotate_y(heading);
  // The preview has no pose and no collapse of its own.
  UnitPose* saved_pose = anim_pose_current;
  // Both globals are shared with battle drawing and are restored after the model is drawn.
  float saved_collapse = draw_machine_collapse;
  anim_pose_current = nullptr;
  draw_machine_collapse = 0.0f;
  // A variant chassis takes precedence over the kind, as in draw_machine.
  int32_t variant = data_unit_variant(u);
  if (variant != 0)
    draw_machine_variant(u, variant);
  else if (kind == 4)
    draw_machine_4(u);
  else if (kind == 6)
    draw_machine_6(u);
  else if (kind == 15)
    draw_machine_15(u);
  else if (kind == 12)
    draw_machine_12(u);
  else {
    float size = kind == 24 ? 1.6f : (kind == 7 || kind == 16) ? 1.3f : 1.0f;
    draw_soldier(u, size, (kind == 7 || kind == 16 || kind == 24) ? 1 : 0);
  }
  anim_pose_current = saved_pose;
  draw_machine_collapse = saved_collapse;
  mdl_material_remap = 0;
  mdl_glow = 0.0f;
  mdl_shape = 0.0f;
}
