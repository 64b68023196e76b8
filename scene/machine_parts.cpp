// What every machine model shares: the fixed colours and the per-unit drawing state, the
// collapse easing and the idle sweep, the radial walking legs with their feet on the ground, the
// body tilt to the ground, the simple legs, the rear vent, the track with moving shoes, and the
// weapon that drops out of a falling figure's hand.
#include <cstdint>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "data/tables.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/machine.h"
#include "scene/soldier.h"

// Places machine parts through the kit's current matrix, mdl_matrix, so whatever transform is in
// force at a call decides where the parts land. draw_machine_legs works out nominal legs, refits
// them to the feet and the tilted body when foot placement is active, and leaves the body's matrix
// in force and stored as the anchor. Poses come from anim_pose_current; where it is null, or in
// places fresh, plainer behaviour based on the unit is used. draw_machine_collapse lowers the hips
// and switches on the check that keeps knees and feet out of the ground.
const float draw_joint_grey[3] = {0.30f, 0.31f, 0.32f};
const float draw_machine_black[3] = {0.095f, 0.10f, 0.105f};
const float draw_machine_rust[3] = {0.46f, 0.22f, 0.085f};
const float draw_vent_black[3] = {0.015f, 0.015f, 0.018f};
const float draw_track_black[3] = {0.045f, 0.045f, 0.047f};

Vec3 draw_unit_base = {0.0f, 0.0f, 0.0f};
Mat34 draw_machine_anchor;
int32_t draw_machine_anchor_valid = 0;
// Distance each track has moved, in model length units: index 1 serves a positive side, index 0
// any other.
float draw_track_travel[2] = {0.0f, 0.0f};

// Kinds listed here get no pose; a new kind gets one unless it is added to the list.
int32_t anim_type_has_pose(int32_t kind) {
  switch (kind) {
    case 4: case 6: case 9: case 12: case 13: case 14: case 15:
    case 21: case 22: case 26: case 27: case 28: case 29: case 30:
      return 0;
    default:
      return 1;
  }
}

// Falls as x squared, reaching 1 at t = d, then dips once and settles by 1.5 d. At x = 1.25 the
// dip is 0.25 * 0.25 * 1.12 = 0.07, giving 0.93. The negated comparisons also send NaN down the
// early returns, and a duration of zero or less jumps straight to the end state.
float anim_ease_drop(float t, float d) {
  if (!(d > 0.0f)) return t > 0.0f ? 1.0f : 0.0f;
  float x = t / d;
  if (!(x > 0.0f)) return 0.0f;
  if (x < 1.0f) return x * x;
  if (x < 1.5f) return 1.0f - (0.5f - (x - 1.0f)) * (x - 1.0f) * 1.12f;
  return 1.0f;
}

float anim_idle_sweep(const Unit* unit) {
  const UnitPose* p = anim_pose_current;
  // A fresh pose is passed over, and the sweep is then simply on or off: on only for a living unit
  // whose aim blend is exactly zero.
  if (p && !p->fresh) return p->idle;
  return unit->alive && unit->aim_blend == 0.0f ? 1.0f : 0.0f;
}

void anim_weapon_drop(const Unit* unit) {
  float t = unit->dead_time;
  // d drives the fall and ends at 0.55; c then runs the bounce until 0.80. b is zero at both ends
  // of the bounce and peaks at 0.25 halfway, so the posed weapon hops 0.3 * 0.25 = 0.075.
  float d = math_fmin(1.0f, t / 0.55f);
  float c = math_clamp((t - 0.55f) * 4.0f, 0.0f, 1.0f);
  float b = c * (1.0f - c);
  mdl_push();
  if (anim_pose_current) {
    int32_t heavy = unit->kind == 7 || unit->kind == 16 || unit->kind == 24;
    // The resting lift grows with the size, 0.07 * 1.5 = 0.105, so the larger weapon lies clear of
    // the ground by the same proportion.
    float h = heavy ? 1.5f : 1.0f, l = heavy ? 0.105f : 0.07f;
    mdl_scale(draw_unit_scale);
    mdl_translate(0.55f * d + 0.05f, 1.1f * (1.0f - d * d) + l + 0.3f * b, 0.12f * d + 0.3f);
    mdl_rotate_y(1.5f * d - 0.45f);
    mdl_rotate_z(d * MATH_HALF_PI);
    // Scaling comes last so that it enlarges the weapon alone and not the path of the fall set by
    // the translation above.
    mdl_scale(h);
  } else {
    mdl_translate(0.9f * d + 0.05f, 1.2f * (1.0f - d * d) + 0.09f + 0.48f * b, 0.3f - 0.6f * d);
    mdl_rotate_y(1.3f * d - 0.45f);
    mdl_rotate_z(d * MATH_HALF_PI);
  }
  draw_item(unit->weapon, 0.0f);
  mdl_pop();
}

void draw_machine_anchor_set() {
  // Copies whatever matrix is in force, so call it once the body transform is complete.
  draw_machine_anchor = mdl_matrix;
  draw_machine_anchor_valid = 1;
}

// ---- legs ---------------------------------------------------------------------------------

namespace {

// A colour pair for the kit's rod with a tip: the rod takes the second colour.
struct RodColours {
  float rgb[6];
};
RodColours rod_colours(const float* c) { return {{c[0], c[1], c[2], c[0], c[1], c[2]}}; }

// The nominal hip, knee and foot of radial leg i of n (no pose).
void radial_leg(int32_t i, int32_t n, float h, float hip_radius, float foot_radius, int32_t variant,
                const Unit* unit, Vec3* hip, Vec3* knee, Vec3* foot, float* s_out, float* c_out) {
  // The half-step offset puts a pair of legs at 90 and 270 degrees, which is straight out along +x
  // and -x; four legs land on the diagonals.
  float a = (MATH_TWO_PI * (float)i + MATH_PI) / (float)n;
  float s = math_sin(a), c = math_cos(a);
  // Odd legs run half a cycle behind even ones, so neighbours alternate. Only the positive half of
  // the sine lifts the foot, by at most 0.16, while the whole sine swings it along z; move_blend
  // at zero leaves the foot planted.
  float phi = unit->track_phase + MATH_PI * (float)(i & 1);
  float sp = math_sin(phi);
  float lift = math_fmax(0.0f, sp) * 0.16f * unit->move_blend;
  float swing = sp * 0.12f * unit->move_blend;
  *hip = vec3_make(s * hip_radius, h, c * hip_radius);
  *foot = vec3_make(s * foot_radius, lift + 0.04f, c * foot_radius + swing);
  // Variant 0 carries the knee above the hip and inside the foot circle; the others carry it below
  // the hip and slightly outside the foot.
  if (variant == 0) {
    *knee = vec3_make(0.85f * s * foot_radius, h + 0.22f + lift, 0.85f * c * foot_radius);
  } else {
    *knee = vec3_make(1.05f * s * foot_radius, 0.65f * h + lift, 1.05f * c * foot_radius);
    // Two legs have almost no z of their own, so the knee is set behind to give a visible bend.
    if (n == 2) knee->z = -0.25f;
  }
  *s_out = s;
  *c_out = c;
}

}  // namespace

void draw_machine_legs(int32_t legs, float hip_height, float hip_radius, float foot_radius, float thickness,
                       const Unit* unit, const SoldierColours* colours) {
  if (legs < 0) legs = 0;
  if (legs > ANIM_MAX_LEGS) legs = ANIM_MAX_LEGS;
  // A full collapse of 1 lowers the hips by 0.4, but never below 0.12.
  float h = math_fmax(0.12f, hip_height - 0.4f * draw_machine_collapse);
  int32_t variant = data_unit_variant(unit);
  int32_t ik = anim_feet_active();
  // s1 is the untilted frame and s2 the body's frame after tilting. The legs are drawn in s1 so
  // that the planted feet don't lean with the body; without foot placement the two are equal.
  Mat34 s1 = mdl_matrix;
  if (ik) draw_machine_tilt(h, 1.0f);
  Mat34 s2 = mdl_matrix;
  mdl_matrix = s1;
  int32_t piston = game_state != WORLD;
  float bounce = anim_pose_current ? anim_pose_current->bounce : 0.0f;
  for (int32_t i = 0; i < legs; i++) {
    Vec3 hip, knee, foot;
    float s, c;
    radial_leg(i, legs, h, hip_radius, foot_radius, variant, unit, &hip, &knee, &foot, &s, &c);
    if (ik) {
      foot = anim_foot_local(i, foot.x, 0.04f, foot.z);
      // The hip belongs to the tilted body, so it goes through s2 to world space and back into the
      // frame the leg is drawn in.
      hip = anim_world_to_model(vec3_transform_point(&s2, hip.x, hip.y, hip.z));
      float dx = foot.x - hip.x, dz = foot.z - hip.z;
      if (legs == 2) {
        knee = vec3_scale(vec3_add(hip, foot), 0.5f);
        knee.y += 0.03f;
        // The knee sits 0.27 behind the midpoint when the foot is level with the hip in z, easing
        // to 0.07 once they are 1 or more apart, so a long stride straightens the leg.
        knee.z -= 0.27f - math_fmin(0.2f, 0.2f * math_fabs(dz));
      } else {
        float k = variant != 0 ? 1.05f : 0.85f;
        float span = foot_radius - hip_radius;
        // Legs whose hip sits on the foot circle have no reach to share out; the knee stays over
        // the hip.
        float q = math_fabs(span) > 1e-4f ? (k * foot_radius - hip_radius) / span : 0.0f;
        // e is the stretch beyond the nominal reach. A stretched leg lowers its knee and a
        // squeezed one raises it: 0.1 of stretch drops it by 0.045, and the clamp limits this to
        // 0.18 down and 0.135 up.
        float e = math_sqrt(dx * dx + dz * dz) - span;
        float base = variant != 0 ? 0.65f * h : h + 0.22f;
        knee = vec3_make(hip.x + q * dx,
                         base + 0.7f * (foot.y - 0.04f) - 0.45f * math_clamp(e, -0.3f, 0.4f) + 0.6f * bounce,
                         hip.z + q * dz);
      }
    }
    // Both points are in the s1 frame, so these checks must run before mdl_matrix is switched to
    // s2.
    foot = draw_keep_above_ground(foot, 0.04f);
    knee = draw_keep_above_ground(knee, 0.07f);
    draw_machine_leg(hip, knee, foot, thickness, colours, piston);
  }
  // The caller carries on in the tilted frame, so parts drawn next follow the body. Save the
  // matrix beforehand if the old one is needed again.
  mdl_matrix = s2;
  draw_machine_anchor_set();
}

void draw_machine_leg(Vec3 hip, Vec3 knee, Vec3 foot, float t, const SoldierColours* colours, int32_t piston) {
  const float* primary = colours->rgb[COLOUR_PRIMARY];
  const float* secondary = colours->rgb[COLOUR_SECONDARY];
  // d is the leg's horizontal heading; the tiny y keeps the length above zero when the foot is
  // straight below the hip. p is d turned a quarter in the ground plane, so the hip and knee drums
  // lie across the leg.
  Vec3 d = vec3_normalize(vec3_make(foot.x - hip.x, 0.0001f, foot.z - hip.z));
  Vec3 p = vec3_make(d.z, 0.0f, -d.x);
  mdl_segment(hip, &p, 1.15f * t, 1.1f * t, draw_machine_black, 43);
  mdl_beam_shaped(73, hip, &knee, 1.2f * t, 1.35f * t, 0.0f, primary, 4);
  mdl_segment(knee, &p, 1.02f * t, 1.18f * t, draw_joint_grey, 43);
  mdl_cylinder_beam(knee, &foot, 0.42f * t, draw_machine_black, 43);
  Vec3 kf = vec3_sub(foot, knee);
  // The shin cover spans 6 to 74 percent of the way from knee to foot, leaving the thin black core
  // showing at both ends.
  Vec3 g0 = vec3_add(knee, vec3_scale(kf, 0.06f)), g1 = vec3_add(knee, vec3_scale(kf, 0.74f));
  mdl_beam_shaped(73, g0, &g1, 0.88f * t, t, 0.0f, secondary, 4);
  mdl_shape_at(69, foot.x, foot.y + 0.012f, foot.z, 1.45f * t, 0.052f, 1.45f * t, secondary, 4);
  if (piston) {
    // The piston is shifted against the heading and downwards, so it runs beneath the thigh on the
    // body's side.
    Vec3 a = vec3_add(hip, vec3_make(-0.9f * t * d.x, -1.2f * t, -0.9f * t * d.z));
    Vec3 b = vec3_add(knee, vec3_make(-0.9f * t * d.x, -0.8f * t, -0.9f * t * d.z));
    RodColours rc = rod_colours(primary);
    mdl_rod_with_tip(a, &b, 0.34f * t, rc.rgb);
  }
}

// Takes and returns a point in the frame of the current mdl_matrix. The test is made in world
// space because the ground is uneven there, and only the world height is raised. With no collapse
// the point comes back untouched.
Vec3 draw_keep_above_ground(Vec3 p, float minimum) {
  if (!(draw_machine_collapse > 0.0f)) return p;
  Vec3 w = vec3_transform_point(&mdl_matrix, p.x, p.y, p.z);
  float ground = draw_unit_base.y + anim_ground_offset(w.x, w.z, draw_unit_base.y) + minimum;
  if (!(w.y < ground)) return p;
  w.y = ground;
  return anim_world_to_model(w);
}

// Multiplies the body's lean into mdl_matrix and leaves it there. k scales only the shift towards
// the feet and the pose's lean; slope, flinch and recoil act in full. Without a usable pose the
// matrix stays unchanged.
void draw_machine_tilt(float pivot, float k) {
  const UnitPose* pose = anim_pose_current;
  if (!pose || pose->fresh) return;
  float psi = pose->yaw;
  float cp = math_cos(psi), sp = math_sin(psi);
  // Turns the world-space flinch into the body's axes: f along its forward z, g along its x.
  float f = pose->flinch_z * cp + pose->flinch_x * sp;
  float g = pose->flinch_x * cp - pose->flinch_z * sp;
  float pitch = 0.0f, roll = 0.0f, height = 0.0f, shift_x = 0.0f, shift_z = 0.0f;
  int32_t legs = pose->legs;
  if (legs > ANIM_MAX_LEGS) legs = ANIM_MAX_LEGS;
  if (legs > 0) {
    float g0 = bmap_ground_height(pose->root_x, pose->root_z);
    float sum_hz = 0.0f, sum_zz = 0.0f, sum_hx = 0.0f, sum_xx = 0.0f, sum_h = 0.0f, sum_lx = 0.0f, sum_lz = 0.0f;
    for (int32_t i = 0; i < legs; i++) {
      float dx = pose->foot[i].x - pose->root_x, dz = pose->foot[i].z - pose->root_z;
      float lx = dx * cp - dz * sp, lz = dz * cp + dx * sp;
      float hd = anim_ground_offset(pose->foot[i].x, pose->foot[i].z, g0);
      sum_hz += hd * lz;
      sum_zz += lz * lz;
      sum_hx += hd * lx;
      sum_xx += lx * lx;
      sum_h += hd;
      sum_lx += lx;
      sum_lz += lz;
    }
    float n = (float)legs;
    // A least-squares slope through the root point. Feet at z = 0.5 and -0.5 on ground 0.1 higher
    // and lower give -0.1 / 0.51, about -0.2, so rising ground ahead pitches negative. The 0.01
    // keeps the division defined when the feet are all near the root.
    pitch = -sum_hz / (0.01f + sum_zz);
    roll = sum_hx / (0.01f + sum_xx);
    height = sum_h / n;
    shift_x = math_clamp(0.5f * sum_lx / n, -0.12f, 0.12f);
    shift_z = math_clamp(0.5f * sum_lz / n, -0.12f, 0.12f);
  } else if (pose->variant == -1 || pose->kind == 29) {
    float rx = pose->root_x, rz = pose->root_z;
    // Without legs the slope comes from samples behind, ahead and to both sides. The front pair is
    // 0.8 apart, hence the factor 1.25 = 1 / 0.8.
    float h1 = bmap_ground_height(rx - 0.4f * sp, rz - 0.4f * cp);
    float h2 = bmap_ground_height(rx + 0.4f * sp, rz + 0.4f * cp);
    float h3 = bmap_ground_height(rx + 0.3f * cp, rz - 0.3f * sp);
    float h4 = bmap_ground_height(rx - 0.3f * cp, rz + 0.3f * sp);
    pitch = 1.25f * (h1 - h2);
    roll = 1.6f * (h3 - h4);
    // A steeper result is dropped to level, not clamped, so a sudden step in the ground doesn't
    // tip the body: a difference of 0.5 gives 0.625 and counts as none.
    if (math_fabs(pitch) > 0.6f) pitch = 0.0f;
    if (math_fabs(roll) > 0.6f) roll = 0.0f;
  }
  if (pose->kind == 4) {
    float ph = MATH_TWO_PI * pose->gait_phase;
    pitch += 0.1f * math_sin(ph) * pose->run;
    height += 0.035f * math_cos(ph) * pose->run;
  }
  // Moving up to the pivot, turning, then moving back down makes the body lean about the pivot
  // height instead of the ground. This order must hold.
  mdl_translate(k * shift_x + 0.5f * g, pivot + pose->bounce + 0.8f * height, k * shift_z + 0.5f * f - 0.22f * pose->recoil);
  mdl_rotate_x(math_clamp(0.6f * k * pose->lean_fwd + 0.8f * pitch - 0.3f * pose->recoil + 0.9f * f, -0.45f, 0.45f));
  mdl_rotate_z(math_clamp(0.8f * roll - 0.6f * k * pose->lean_side - 0.9f * g, -0.4f, 0.4f));
  mdl_translate(0.0f, -pivot, 0.0f);
}

// Uses the nominal legs as they are, with no foot placement, tilt or ground check, and leaves both
// mdl_matrix and the anchor alone.
void draw_machine_legs_simple(int32_t legs, float hip_height, float hip_radius, float foot_radius, float t,
                              const Unit* unit, const SoldierColours* colours) {
  if (legs < 0) legs = 0;
  if (legs > ANIM_MAX_LEGS) legs = ANIM_MAX_LEGS;
  const float* primary = colours->rgb[COLOUR_PRIMARY];
  const float* secondary = colours->rgb[COLOUR_SECONDARY];
  float h = math_fmax(0.12f, hip_height - 0.4f * draw_machine_collapse);
  int32_t variant = data_unit_variant(unit);
  RodColours rc = rod_colours(primary);
  for (int32_t i = 0; i < legs; i++) {
    Vec3 hip, knee, foot;
    float s, c;
    radial_leg(i, legs, h, hip_radius, foot_radius, variant, unit, &hip, &knee, &foot, &s, &c);
    Vec3 ra = vec3_make(hip.x, hip.y - t, hip.z), rb = vec3_make(knee.x, knee.y - t, knee.z);
    mdl_rod_with_tip(ra, &rb, 0.35f * t, rc.rgb);
    mdl_beam(hip, &knee, t, 0.0f, primary, 4);
    mdl_beam(knee, &foot, 0.7f * t, -0.3f, secondary, 4);
    mdl_box_at(knee.x, knee.y, knee.z, 1.1f * t, 1.1f * t, 1.1f * t, t, primary, 4);
  }
}

void draw_machine_vent(float w, float h, float d, int32_t rods) {
  mdl_box_at(0.0f, 0.0f, -d, 0.5f * w, 0.5f * h, 0.03f, 0.01f, draw_vent_black, 6);
  for (int32_t j = -1; j <= 1; j++)
    mdl_box_at(0.0f, 0.32f * h * (float)j, -d - 0.026f, 0.46f * w, 0.011f, 0.012f, 0.004f, draw_joint_grey, 43);
  if (!rods) return;
  Vec3 up = vec3_make(0.0f, 1.0f, 0.0f);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    // The pipes stand just outside the plate, which ends at 0.5 w, and lean slightly backwards
    // towards the top.
    Vec3 a = vec3_make(0.66f * w * s, -0.3f * h, -0.96f * d), b = vec3_make(0.66f * w * s, 1.25f * h, -1.02f * d);
    mdl_cylinder_beam(a, &b, 0.036f, draw_machine_black, 43);
    mdl_segment(b, &up, 0.044f, 0.02f, draw_joint_grey, 43);
  }
}

// w, r and half_length are half sizes, with the round ends included in half_length. side is
// expected as 1 or -1: it picks the travel counter and the face that carries the wheels.
void draw_machine_track(float side, float w, float r, float half_length, int32_t wheels,
                        const SoldierColours* colours) {
  float l = half_length - r;
  mdl_box_at(0.0f, 0.0f, 0.0f, w, r, l, 0.008f, draw_track_black, 42);
  for (int32_t e = 0; e < 2; e++) {
    float z = e == 0 ? -l : l;
    Vec3 a = vec3_make(-w, 0.0f, z), b = vec3_make(w, 0.0f, z);
    mdl_cylinder_beam(a, &b, r, draw_track_black, 42);
  }
  // Sixteen shoes run round the loop of the two runs and the two end arcs.
  float loop = MATH_TWO_PI * r + 4.0f * l;
  float travel = draw_track_travel[side > 0.0f ? 1 : 0];
  for (int32_t i = 0; i < 16; i++) {
    // u is a shoe's distance round the loop, starting at the back of the top run. With r = 0.2 and
    // half_length = 0.7, l is 0.5, the loop is about 3.26 and the shoes are 0.20 apart; the top
    // run ends at 1.0, the front arc at 1.63 and the bottom run at 2.63.
    float u = anim_frac(travel / loop + (float)i / 16.0f + 1.0f / 32.0f) * loop;
    float y, z, angle;
    if (u < 2.0f * l) {
      y = r;
      z = u - l;
      angle = 0.0f;
    } else if (u < 2.0f * l + MATH_PI * r) {
      float al = (u - 2.0f * l) / r;
      y = r * math_cos(al);
      z = l + r * math_sin(al);
      angle = al;
    } else if (u < 4.0f * l + MATH_PI * r) {
      y = -r;
      z = l - (u - 2.0f * l - MATH_PI * r);
      angle = MATH_PI;
    } else {
      float al = (u - 4.0f * l - MATH_PI * r) / r + MATH_PI;
      y = r * math_cos(al);
      z = -l + r * math_sin(al);
      angle = al;
    }
    mdl_push();
    mdl_translate(0.0f, y, z);
    // The angle turns each shoe's own up direction outwards from the loop, so its 0.006 offset
    // lifts it off the belt on the arcs and underneath as well.
    mdl_rotate_x(angle);
    mdl_box_at(0.0f, 0.006f, 0.0f, 1.04f * w, 0.012f, 0.02f, 0.004f, draw_machine_black, 43);
    mdl_pop();
  }
  Vec3 along_x = vec3_make(1.0f, 0.0f, 0.0f);
  // At least one span avoids dividing by zero for a single wheel, which then sits at the rear end.
  int32_t spans = wheels > 1 ? wheels - 1 : 1;
  for (int32_t i = 0; i < wheels; i++) {
    float z = 2.0f * l * (float)i / (float)spans - l;
    // Middle wheels are 2 l / spans apart, so a radius of at most 0.9 l / spans keeps them from
    // touching one another. With l = 0.5 and five wheels the cap is 0.1125 against a spacing of
    // 0.25.
    float radius = (i == 0 || i == wheels - 1) ? 0.74f * r : math_fmin(0.62f * r, 0.9f * l / (float)spans);
    mdl_segment(vec3_make(w * side, 0.0f, z), &along_x, radius, 0.022f, colours->rgb[COLOUR_SECONDARY], 4);
    mdl_segment(vec3_make((w + 0.02f) * side, 0.0f, z), &along_x, 0.42f * radius, 0.014f, draw_joint_grey, 43);
  }
}
