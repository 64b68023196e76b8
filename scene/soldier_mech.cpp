// The two-legged machines' parts, drawn on the same joint frame as the soldiers: mechanical
// legs, pelvis with spine, torso with back pack (and shoulder cannons when heavy), head by kind,
// arms (with arm guns when heavy) and pauldrons.
#include <cstdint>

#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/figure.h"
#include "scene/soldier.h"

namespace {

// Fixed RGB colours for the bare mechanism, the same for any unit; armour plates take theirs from
// SoldierColours instead. In the calls below, JOINT and SOLDIER_MECH_STEEL go with 43 and the
// unit's own colours with 4.
const float JOINT[3] = {0.095f, 0.1f, 0.105f};
const float SOLDIER_MECH_STEEL[3] = {0.3f, 0.31f, 0.32f};
const float VISOR[3] = {0.015f, 0.015f, 0.018f};

// Linear blend from a to b: t = 0 gives a, t = 1 gives b. t is not clamped, so a value outside
// that range lands beyond the segment.
Vec3 along(Vec3 a, Vec3 b, float t) { return vec3_add(a, vec3_scale(vec3_sub(b, a), t)); }

// A rounded joint of radius r along the unit direction dir, centred at c.
void joint(Vec3 c, Vec3 dir, float r, float half_len) { mdl_segment(c, &dir, r, half_len, JOINT, 43); }

// Derives the third axis as x cross y, so swapping the two arguments flips the frame's z. Callers
// save mdl_matrix first and put it back afterwards, since nothing here restores it.
void enter_frame(Vec3 x, Vec3 y, Vec3 origin) {
  Mat34 m;
  draw_frame_make(&m, x, y, vec3_cross(x, y), origin);
  draw_apply_frame(&m);
}

}  // namespace

void draw_mech_leg(Vec3 hip, Vec3 knee, Vec3 ankle, Vec3 foot_dir, const Mat34* foot, float side, float build,
                   const SoldierColours* colours, int32_t heavy) {
  // The heavy factor k thickens only the armour, while build scales the mechanism too. With build
  // 1 the thigh plate goes from 0.084 to about 0.094 when heavy, and the rod inside stays at 0.04.
  const float k = heavy ? 1.12f : 1.0f;
  const float b = build;
  const float* primary = colours->rgb[COLOUR_PRIMARY];
  const float* secondary = colours->rgb[COLOUR_SECONDARY];
  // Taken from hip to ankle, so a bent knee does not change it. For an upright leg, (0,1,0) cross
  // a foot direction of (0,0,1) gives a side axis of (1,0,0). The leg must not be parallel to
  // foot_dir, or the cross product has no length to normalize.
  Vec3 leg_axis = vec3_normalize(vec3_sub(hip, ankle));
  Vec3 side_axis = vec3_normalize(vec3_cross(leg_axis, foot_dir));
  // Shared state that outlives this call, hence the reset on the last line. A foot pointing almost
  // straight along +z is swapped for a slightly tilted vector, so exactly (0,0,1) is not stored
  // here.
  mdl_beam_up = foot_dir.z > 0.9999f ? vec3_make(0.0001f, 0.0f, 0.9999f) : foot_dir;

  joint(vec3_add(hip, vec3_scale(side_axis, 0.02f * side)), side_axis, 0.078f * b, 0.05f * b);
  mdl_cylinder_beam(hip, &knee, 0.04f * b, JOINT, 43);
  Vec3 thigh_top = vec3_sub(hip, vec3_make(0.0f, 0.02f, 0.0f));
  // The plate stops at 90% of the thigh, and the shin plate starts 12% below the knee, which
  // leaves the knee joint uncovered between them.
  Vec3 thigh_end = along(hip, knee, 0.9f);
  mdl_beam_shaped(73, thigh_top, &thigh_end, 0.084f * k * b, 0.1f * k, 0.0f, primary, 4);
  joint(knee, side_axis, 0.058f * b, 0.07f * b);
  mdl_cylinder_beam(knee, &ankle, 0.032f * b, JOINT, 43);
  Vec3 shin_top = along(knee, ankle, 0.12f), shin_end = along(knee, ankle, 0.96f);
  mdl_beam_shaped(73, shin_top, &shin_end, 0.075f * k * b, 0.092f * k, 0.0f, primary, 4);
  // Negative along foot_dir, so this second rod runs behind the shin, parallel to the main one.
  Vec3 rod_off = vec3_scale(foot_dir, -0.065f * b);
  Vec3 rod_a = vec3_add(along(knee, ankle, 0.05f), rod_off), rod_b = vec3_add(along(knee, ankle, 0.92f), rod_off);
  mdl_cylinder_beam(rod_a, &rod_b, 0.015f * b, JOINT, 43);
  joint(ankle, side_axis, 0.042f * b, 0.06f * b);

  Mat34 saved = mdl_matrix;
  // Here y is the foot direction and z is side cross foot, which points down for an upright leg.
  // The 0.04 offset therefore pushes the knee plate forward and the -0.01 lifts it slightly.
  enter_frame(side_axis, foot_dir, knee);
  mdl_shape_at(69, 0.0f, 0.04f, -0.01f, 0.06f * k * b, 0.045f, 0.075f * k, secondary, 4);
  mdl_matrix = saved;

  draw_apply_frame(foot);
  mdl_shape_at(66, 0.0f, -0.015f, 0.045f, 0.066f * k * b, 0.062f, 0.14f * k, secondary, 4);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_shape_at(66, s * 0.034f * b, -0.048f, 0.12f * k, 0.028f * b, 0.026f, 0.08f * k, JOINT, 43);
  }
  mdl_matrix = saved;

  if (heavy) {
    // Moves the piston sideways, to the side given by the sign of side, and a little behind the
    // leg. Adding the same offset to hip and knee keeps it parallel to the thigh.
    Vec3 o = vec3_sub(vec3_scale(side_axis, 0.14f * side), vec3_scale(foot_dir, 0.06f));
    // Two RGB triples back to back, both JOINT, so the whole piston has one colour.
    const float piston[6] = {JOINT[0], JOINT[1], JOINT[2], JOINT[0], JOINT[1], JOINT[2]};
    Vec3 pa = vec3_add(hip, o), pb = vec3_add(knee, o);
    mdl_rod_with_tip(pa, &pb, 0.03f, piston);
    // Unlike the knee frame, y now runs up the shin and z comes out at the front for an upright
    // leg, so the plate's 0.105 offset sets it before the shin.
    enter_frame(side_axis, vec3_normalize(vec3_sub(knee, ankle)), along(knee, ankle, 0.5f));
    mdl_shape_at(68, 0.0f, 0.0f, 0.105f * b, 0.085f * b, 0.17f, 0.03f, secondary, 4);
    mdl_matrix = saved;
  }
  // Returns to +z rather than to the value found on entry, so a caller's own setting does not
  // survive this call.
  mdl_beam_up = vec3_make(0.0f, 0.0f, 1.0f);
}

void draw_mech_pelvis(const Mat34* pelvis, Vec3 pelvis_point, Vec3 neck_point, float build,
                      const SoldierColours* colours) {
  const float b = build;
  Mat34 saved = mdl_matrix;
  draw_apply_frame(pelvis);
  mdl_shape_at(72, 0.0f, 0.015f, 0.0f, 0.15f * b, 0.085f, 0.115f * b, colours->rgb[COLOUR_SECONDARY], 4);
  mdl_shape_at(68, 0.0f, -0.01f, 0.11f * b, 0.06f * b, 0.085f, 0.025f, colours->rgb[COLOUR_PRIMARY], 4);
  mdl_matrix = saved;
  Vec3 low = along(pelvis_point, neck_point, 0.13f);
  mdl_cylinder_beam(low, &neck_point, 0.06f * b, JOINT, 43);
  for (int32_t j = 0; j < 3; j++) {
    // Copies the pelvis orientation and replaces only the position, so the discs tilt with the
    // pelvis while following the spine. They sit at 0.30, 0.43 and 0.56 of the way to the neck,
    // each wider than the one below.
    Mat34 disc = *pelvis;
    disc.translation = along(pelvis_point, neck_point, 0.3f + 0.13f * (float)j);
    draw_apply_frame(&disc);
    mdl_shape_at(75, 0.0f, 0.0f, 0.0f, (0.105f + 0.008f * (float)j) * b, 0.021f, (0.085f + 0.006f * (float)j) * b,
                 j == 1 ? SOLDIER_MECH_STEEL : JOINT, 43);
    mdl_matrix = saved;
  }
}

// Takes no frame: everything is placed relative to the mdl_matrix the caller has already set, and
// that matrix is back in place on return.
void draw_mech_torso(float build, const SoldierColours* colours, int32_t heavy) {
  const float b = build;
  const float* primary = colours->rgb[COLOUR_PRIMARY];
  const float* secondary = colours->rgb[COLOUR_SECONDARY];
  const float* accent = colours->rgb[COLOUR_ACCENT];
  mdl_shape_at(72, 0.0f, 0.015f, 0.0f, 0.225f * b, 0.2f, 0.15f * b, primary, 4);
  mdl_shape_at(75, 0.0f, 0.2f, -0.005f, 0.09f * b, 0.03f, 0.085f * b, JOINT, 43);
  Mat34 saved = mdl_matrix;
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_translate(s * 0.088f * b, 0.055f, 0.132f * b);
    mdl_rotate_y(s * 0.32f);
    mdl_shape_at(68, 0.0f, 0.0f, 0.0f, 0.088f * b, 0.105f, 0.03f, primary, 4);
    // Restored inside the loop, so the second chest plate starts from the torso frame and not from
    // the first plate's shift and turn.
    mdl_matrix = saved;
  }
  mdl_shape_at(68, 0.0f, -0.1f, 0.122f * b, 0.1f * b, 0.07f, 0.03f, secondary, 4);
  mdl_glow_post(0.0f, 0.045f, 0.168f * b, heavy ? 0.06f : 0.04f, accent[0], accent[1], accent[2], 3.5f);

  // The back pack, facing backward.
  mdl_translate(0.0f, 0.03f, -0.15f * b);
  // After the half turn, positive z points away from the back and x is mirrored. With build 1, a
  // part at z 0.112 ends up at -0.262 in the torso frame.
  mdl_rotate_y(MATH_PI);
  mdl_shape_at(70, 0.0f, 0.0f, 0.03f, 0.14f * b, 0.17f, 0.085f, secondary, 4);
  for (int32_t j = 0; j < 3; j++)
    mdl_box_at(0.0f, 0.035f * (float)j - 0.1f, 0.112f, 0.085f * b, 0.007f, 0.012f, 0.0f, SOLDIER_MECH_STEEL, 43);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    // Top and end have opposite signs in x, so the two hoses cross over the pack.
    Vec3 top = vec3_make(-s * 0.115f * b, 0.23f, 0.085f), end = vec3_make(s * 0.1f * b, -0.06f, 0.07f);
    mdl_cylinder_beam(top, &end, 0.028f, JOINT, 43);
    Vec3 dir = vec3_normalize(vec3_sub(end, top));
    mdl_segment(top, &dir, 0.034f, 0.014f, JOINT, 43);
  }
  mdl_glow_box_at(0.0f, 0.085f, 0.112f, 0.05f * b, 0.008f, 0.006f, accent[0], accent[1], accent[2], 2.2f);
  mdl_matrix = saved;

  // The matrix is already restored, so leaving early is fine, and the cannons below are placed in
  // the plain torso frame. Their sizes and offsets ignore build.
  if (!heavy) return;
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_shape_at(72, s * 0.35f, 0.26f, -0.03f, 0.125f, 0.13f, 0.2f, primary, 4);
    Vec3 a = vec3_make(s * 0.34f, 0.2f, -0.03f), e = vec3_make(s * 0.2f, 0.12f, -0.03f);
    mdl_beam(a, &e, 0.035f, 0.0f, JOINT, 43);
    mdl_box_at(s * 0.35f, 0.26f, 0.145f, 0.088f, 0.085f, 0.035f, 0.0f, secondary, 4);
    Vec3 forward = vec3_make(0.0f, 0.0f, 1.0f);
    for (int32_t bx = 0; bx < 2; bx++) {
      for (int32_t by = 0; by < 2; by++) {
        // Two rows at 0.222 and 0.298, which is 0.038 either side of the pod's centre height of
        // 0.26. Each barrel runs from z 0.15 to 0.186, through the ring at 0.178, with its glow at
        // 0.184 just inside the mouth.
        float x = s * 0.39f + (bx ? 0.04f : -0.04f), y = by ? 0.298f : 0.222f;
        mdl_segment(vec3_make(x, y, 0.178f), &forward, 0.032f, 0.01f, JOINT, 43);
        Vec3 ba = vec3_make(x, y, 0.15f), bb = vec3_make(x, y, 0.186f);
        mdl_cylinder_beam(ba, &bb, 0.023f, SOLDIER_MECH_STEEL, 43);
        mdl_glow_ellipsoid_at(x, y, 0.184f, 0.011f, 0.011f, 0.006f, 1.0f, 0.35f, 0.05f, 1.6f);
      }
    }
  }
}

void draw_mech_head(const Unit* unit, const SoldierColours* colours, int32_t heavy) {
  const float* primary = colours->rgb[COLOUR_PRIMARY];
  const float* secondary = colours->rgb[COLOUR_SECONDARY];
  const float* accent = colours->rgb[COLOUR_ACCENT];
  mdl_shape_at(74, 0.0f, 0.012f, 0.0f, 0.092f, 0.115f, 0.118f, primary, 4);
  mdl_box_at(0.0f, 0.018f, 0.1f, 0.073f, 0.024f, 0.02f, 0.008f, VISOR, 8);
  mdl_glow_box_at(0.0f, 0.018f, 0.117f, 0.056f, 0.0085f, 0.006f, accent[0], accent[1], accent[2], 6.0f);
  Mat34 saved = mdl_matrix;
  mdl_translate(0.0f, 0.055f, 0.088f);
  mdl_rotate_x(0.28f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.084f, 0.011f, 0.045f, 0.0f, secondary, 4);
  mdl_matrix = saved;
  Vec3 across = vec3_make(1.0f, 0.0f, 0.0f);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    joint(vec3_make(s * 0.09f, 0.005f, -0.005f), across, 0.036f, 0.016f);
    mdl_translate(s * 0.05f, -0.058f, 0.092f);
    mdl_rotate_y(-s * 0.4f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.03f, 0.035f, 0.014f, 0.0f, secondary, 4);
    mdl_matrix = saved;
  }
  // Kinds 10 and 23 each have their own pair of head fittings and ignore heavy. Any other kind
  // gets a single central crest chosen by heavy, and kind 5 adds one thin rod on the +x side only.
  int32_t kind = unit->kind;
  if (kind == 10) {
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      Vec3 a = vec3_make(s * 0.06f, 0.07f, 0.03f), e = vec3_make(s * 0.1f, 0.2f, -0.1f);
      mdl_beam(a, &e, 0.012f, -0.5f, primary, 4);
    }
  } else if (kind == 23) {
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      Vec3 a = vec3_make(s * 0.095f, 0.01f, -0.02f), e = vec3_make(s * 0.11f, 0.26f, -0.08f);
      mdl_cylinder_beam(a, &e, 0.006f, JOINT, 43);
    }
  } else {
    if (heavy) mdl_shape_at(73, 0.0f, 0.1f, -0.02f, 0.022f, 0.06f, 0.09f, secondary, 4);
    else mdl_shape_at(70, 0.0f, 0.112f, -0.03f, 0.026f, 0.03f, 0.07f, secondary, 4);
    if (kind == 5) {
      Vec3 a = vec3_make(0.095f, 0.01f, -0.02f), e = vec3_make(0.1f, 0.2f, -0.05f);
      mdl_cylinder_beam(a, &e, 0.005f, JOINT, 43);
    }
  }
}

// Works directly from the three points and leaves mdl_matrix alone, so they must be in the space
// of the current matrix.
void draw_mech_arm(Vec3 shoulder, Vec3 elbow, Vec3 hand_point, float side, float build, const SoldierColours* colours,
                   int32_t heavy) {
  const float b = build;
  mdl_ellipsoid_at(shoulder.x, shoulder.y, shoulder.z, 0.062f * b, 0.062f * b, 0.062f * b, JOINT, 43);
  mdl_cylinder_beam(shoulder, &elbow, 0.034f * b, JOINT, 43);
  Vec3 ua = along(shoulder, elbow, 0.12f), ub = along(shoulder, elbow, 0.9f);
  mdl_beam_shaped(73, ua, &ub, 0.056f * b, 0.062f * b, 0.0f, colours->rgb[COLOUR_SECONDARY], 4);
  Vec3 upper = vec3_normalize(vec3_sub(elbow, shoulder));
  // The elbow joint lies along the upper arm, so it turns with the arm instead of following a
  // sideways axis as the knee does.
  mdl_segment(elbow, &upper, 0.046f * b, 0.052f * b, JOINT, 43);
  mdl_cylinder_beam(elbow, &hand_point, 0.028f * b, JOINT, 43);
  Vec3 fa = along(elbow, hand_point, 0.1f), fb = along(elbow, hand_point, 0.86f);
  mdl_beam_shaped(73, fa, &fb, 0.064f * b, 0.068f * b, 0.0f, colours->rgb[COLOUR_PRIMARY], 4);
  if (heavy) {
    // The offset is along the current frame's axes, not the arm's. Both ends shift equally, so the
    // gun stays parallel to the forearm and just as long.
    Vec3 o = vec3_make(0.12f * side, 0.0f, -0.03f);
    const float* p = colours->rgb[COLOUR_PRIMARY];
    const float gun[6] = {p[0], p[1], p[2], p[0], p[1], p[2]};
    Vec3 ga = vec3_add(elbow, o), gb = vec3_add(hand_point, o);
    mdl_rod_with_tip(ga, &gb, 0.028f, gun);
  }
}

void draw_mech_shoulder(float side, float build, const SoldierColours* colours) {
  const float b = build;
  mdl_shape_at(69, 0.0f, -0.005f, 0.0f, 0.1f * b, 0.095f, 0.112f * b, colours->rgb[COLOUR_PRIMARY], 4);
  Mat34 saved = mdl_matrix;
  // The lower plate is shifted and tilted by about 8 degrees, both signed by side, so left and
  // right mirror each other. The upper plate is drawn before this and stays level.
  mdl_translate(0.026f * side, -0.07f, 0.0f);
  mdl_rotate_z(0.14f * side);
  mdl_shape_at(69, 0.0f, 0.0f, 0.0f, 0.088f * b, 0.07f, 0.098f * b, colours->rgb[COLOUR_SECONDARY], 4);
  mdl_matrix = saved;
}
