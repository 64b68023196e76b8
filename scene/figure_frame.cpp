// The figure's shared records and small accessors: the colour sets by kind and the squad
// tints, the battle-slot accessors, frames entered on the model kit, and the fall frame that
// turns a fallen body's simulated points into the joint frame a standing figure is drawn from.
#include <cstdint>

#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/figure.h"

// primary, secondary, base, accent
const SoldierColours unit_kind_colours[UNIT_KIND_COLOUR_ROWS] = {
    {{{0.42f, 0.16f, 0.1f}, {0.12f, 0.12f, 0.13f}, {0.1f, 0.1f, 0.11f}, {1.0f, 0.6f, 0.2f}}},        // 0
    {{{0.16f, 0.26f, 0.18f}, {0.12f, 0.13f, 0.13f}, {0.1f, 0.11f, 0.09f}, {0.4f, 1.0f, 0.5f}}},      // 1
    {{{0.12f, 0.2f, 0.36f}, {0.11f, 0.12f, 0.14f}, {0.08f, 0.09f, 0.12f}, {0.3f, 0.7f, 1.0f}}},      // 2
    {{{0.62f, 0.62f, 0.6f}, {0.16f, 0.17f, 0.19f}, {0.13f, 0.14f, 0.16f}, {0.3f, 1.0f, 0.9f}}},      // 3
    {{{0.16f, 0.15f, 0.17f}, {0.3f, 0.1f, 0.08f}, {0.07f, 0.07f, 0.08f}, {1.0f, 0.15f, 0.08f}}},     // 4
    {{{0.22f, 0.2f, 0.22f}, {0.1f, 0.09f, 0.11f}, {0.05f, 0.05f, 0.06f}, {1.0f, 0.2f, 0.1f}}},       // 5
    {{{0.26f, 0.24f, 0.28f}, {0.12f, 0.1f, 0.14f}, {0.06f, 0.06f, 0.07f}, {1.0f, 0.3f, 0.9f}}},      // 6
    {{{0.3f, 0.17f, 0.1f}, {0.12f, 0.11f, 0.11f}, {0.06f, 0.06f, 0.06f}, {1.0f, 0.4f, 0.05f}}},      // 7
    {{{0.62f, 0.33f, 0.06f}, {0.14f, 0.14f, 0.16f}, {0.16f, 0.2f, 0.28f}, {0.9f, 0.9f, 0.8f}}},      // 8
    {{{0.13f, 0.16f, 0.17f}, {0.08f, 0.09f, 0.1f}, {0.04f, 0.05f, 0.05f}, {0.2f, 1.0f, 0.85f}}},     // 9
    {{{0.2f, 0.04f, 0.07f}, {0.06f, 0.06f, 0.07f}, {0.04f, 0.04f, 0.05f}, {1.0f, 0.1f, 0.35f}}},     // 10
    {{{0.16f, 0.2f, 0.25f}, {0.09f, 0.1f, 0.12f}, {0.05f, 0.05f, 0.06f}, {0.4f, 0.7f, 1.0f}}},       // 11
    {{{0.3f, 0.24f, 0.1f}, {0.1f, 0.09f, 0.08f}, {0.06f, 0.06f, 0.06f}, {1.0f, 0.5f, 0.1f}}},        // 12
    {{{0.12f, 0.12f, 0.13f}, {0.4f, 0.3f, 0.04f}, {0.05f, 0.05f, 0.05f}, {1.0f, 0.25f, 0.05f}}},     // 13
    {{{0.34f, 0.32f, 0.26f}, {0.12f, 0.12f, 0.13f}, {0.07f, 0.07f, 0.07f}, {0.95f, 0.8f, 0.25f}}},   // 14
    {{{0.2f, 0.2f, 0.22f}, {0.08f, 0.08f, 0.09f}, {0.05f, 0.05f, 0.05f}, {1.0f, 0.12f, 0.08f}}},     // 15
    {{{0.1f, 0.09f, 0.09f}, {0.4f, 0.3f, 0.08f}, {0.05f, 0.05f, 0.05f}, {1.0f, 0.6f, 0.1f}}},        // 16
    {{{0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}, {1.0f, 1.0f, 1.0f}}},              // 17
    {{{0.46f, 0.24f, 0.05f}, {0.13f, 0.12f, 0.11f}, {0.12f, 0.11f, 0.1f}, {1.0f, 0.5f, 0.1f}}},      // 18
    {{{0.07f, 0.28f, 0.26f}, {0.11f, 0.12f, 0.13f}, {0.08f, 0.1f, 0.11f}, {0.2f, 1.0f, 0.9f}}},      // 19
    {{{0.42f, 0.33f, 0.08f}, {0.14f, 0.13f, 0.12f}, {0.14f, 0.16f, 0.2f}, {1.0f, 0.85f, 0.3f}}},     // 20
    {{{0.1f, 0.24f, 0.28f}, {0.1f, 0.11f, 0.12f}, {0.05f, 0.05f, 0.06f}, {0.2f, 0.8f, 1.0f}}},       // 21
    {{{0.4f, 0.32f, 0.08f}, {0.12f, 0.12f, 0.13f}, {0.06f, 0.06f, 0.06f}, {0.3f, 0.9f, 1.0f}}},      // 22
    {{{0.12f, 0.08f, 0.2f}, {0.06f, 0.05f, 0.09f}, {0.04f, 0.03f, 0.06f}, {0.7f, 0.3f, 1.0f}}},      // 23
    {{{0.2f, 0.06f, 0.04f}, {0.09f, 0.09f, 0.1f}, {0.05f, 0.05f, 0.05f}, {1.0f, 0.25f, 0.05f}}},     // 24
    {{{0.14f, 0.13f, 0.2f}, {0.06f, 0.2f, 0.17f}, {0.05f, 0.06f, 0.08f}, {0.3f, 1.0f, 0.55f}}},      // 25
    {{{0.36f, 0.27f, 0.1f}, {0.11f, 0.1f, 0.09f}, {0.05f, 0.05f, 0.05f}, {1.0f, 0.62f, 0.1f}}},      // 26
    {{{0.17f, 0.21f, 0.29f}, {0.1f, 0.11f, 0.14f}, {0.05f, 0.06f, 0.08f}, {0.4f, 0.8f, 1.0f}}},      // 27
    {{{0.2f, 0.22f, 0.18f}, {0.1f, 0.11f, 0.1f}, {0.05f, 0.05f, 0.05f}, {1.0f, 0.12f, 0.08f}}},      // 28
    {{{0.38f, 0.3f, 0.15f}, {0.13f, 0.12f, 0.11f}, {0.06f, 0.06f, 0.06f}, {1.0f, 0.45f, 0.1f}}},     // 29
    {{{0.24f, 0.25f, 0.27f}, {0.1f, 0.1f, 0.11f}, {0.05f, 0.05f, 0.06f}, {1.0f, 0.4f, 0.08f}}},      // 30
    {{{0.24f, 0.25f, 0.27f}, {0.1f, 0.1f, 0.11f}, {0.05f, 0.05f, 0.06f}, {1.0f, 0.4f, 0.08f}}},      // 31
    {{{0.24f, 0.25f, 0.27f}, {0.1f, 0.1f, 0.11f}, {0.05f, 0.05f, 0.06f}, {1.0f, 0.4f, 0.08f}}},      // 32
};

const float draw_team_tints[DRAW_TEAM_TINTS][3] = {
    {0.0f, 0.0f, 0.0f},  // tint 0 keeps the kind's colour
    {0.07f, 0.07f, 0.08f}, {0.45f, 0.36f, 0.22f}, {0.4f, 0.05f, 0.05f},
    {0.62f, 0.62f, 0.6f},  {0.04f, 0.28f, 0.28f}, {0.09f, 0.2f, 0.07f},
    {0.48f, 0.2f, 0.03f},  {0.22f, 0.07f, 0.3f},  {0.58f, 0.42f, 0.1f},
};

const float draw_sole_colour[3] = {0.06f, 0.065f, 0.07f};
const float draw_brass_colour[3] = {0.7f, 0.45f, 0.08f};

Mat34 draw_chest_matrix;
int32_t draw_chest_valid = 0;
float draw_head_nod = 0.0f;

// ---- battle-slot accessors ----------------------------------------------------------------

// The squad's per-slot copies count only for the player's own soldiers in an ordinary battle.
static int32_t squad_slot_of(const Unit* unit) {
  int32_t slot = anim_unit_array_index(unit);
  // The array index is tested first, so a unit outside the array gives -1 before its side or kind
  // is looked at. Both slot accessors below turn that -1 into 0.
  if (slot < 0 || unit->side != 0 || !unit_kind_is_soldier(unit->kind)) return -1;
  if (battle_duel != 0 || battle_special_mode != 0 || battle_plain_stats != 0) return -1;
  return slot;
}

// Only k 0 and 1 exist. A unit without a squad slot and a k outside that range both give 0, so the
// caller cannot tell them from a slot that stores 0.
int32_t draw_slot_module(const Unit* unit, int32_t k) {
  int32_t slot = squad_slot_of(unit);
  if (slot < 0 || k < 0 || k > 1) return 0;
  return unit_slot_modules[slot][k];
}

// Perks have a switch of their own on top of the squad test: with perks disabled a valid slot
// still gives 0.
int32_t draw_slot_perk(const Unit* unit) {
  int32_t slot = squad_slot_of(unit);
  if (slot < 0 || !unit_perks_enabled()) return 0;
  return unit_slot_perk[slot];
}

// Unlike squad_slot_of this takes units of either side and of whatever kind. It gives -1 outside
// PLAY, so callers must test for a negative index before using it.
int32_t draw_slot_index(const Unit* unit) { return game_state == PLAY ? anim_unit_array_index(unit) : -1; }

// The low four bits of name_index pick one bit of the mask, so a unit keeps its look from frame to
// frame. Bits 0, 4, 7, 9 and 11 are set: name_index 23 gives 23 & 15 = 7 and so variant 1, while 5
// gives variant 0.
int32_t draw_look_variant(const Unit* unit) { return (0xA91 >> (unit->name_index & 15)) & 1; }

// ---- frames ---------------------------------------------------------------------------------

static Vec3 turn(const Mat34* m, Vec3 v) {
  // The translation is left out on purpose: this turns directions, and adding the origin would
  // bend the axes. Positions go through vec3_transform_point instead.
  return vec3_add(vec3_add(vec3_scale(m->x_axis, v.x), vec3_scale(m->y_axis, v.y)), vec3_scale(m->z_axis, v.z));
}

// Enters frame m inside the current model space by composing it onto mdl_matrix. The product is
// built in r and assigned last, because all four columns need the old matrix. Nothing is saved
// here, so a caller that wants the old space back must keep it itself.
void draw_apply_frame(const Mat34* m) {
  Mat34 r;
  r.x_axis = turn(&mdl_matrix, m->x_axis);
  r.y_axis = turn(&mdl_matrix, m->y_axis);
  r.z_axis = turn(&mdl_matrix, m->z_axis);
  r.translation = vec3_transform_point(&mdl_matrix, m->translation.x, m->translation.y, m->translation.z);
  mdl_matrix = r;
}

// Stores the axes just as given, with no normalising or squaring, so the caller has to pass unit
// axes at right angles if it wants a rigid frame.
void draw_frame_make(Mat34* out, Vec3 x_axis, Vec3 y_axis, Vec3 z_axis, Vec3 origin) {
  out->x_axis = x_axis;
  out->y_axis = y_axis;
  out->z_axis = z_axis;
  out->translation = origin;
}

Vec3 draw_frame_point(const Mat34* m, float x, float y, float z) { return vec3_transform_point(m, x, y, z); }

float draw_item_grip_offset(int32_t item) {
  switch (item) {
    case 40: case 41: case 52: return 0.02f;
    case 48: return 0.15f;
    case 42: return 0.17f;
    case 46: case 47: return 0.3f;
    default: return 0.24f;
  }
}

// ---- the fallen body ----------------------------------------------------------------------

// The boot frame at an ankle for a shin direction s, a forward direction f, the outward splay
// b and the toe pitch c.
static void fall_foot(Mat34* out, Vec3 ankle, Vec3 s, Vec3 f, float b, float c) {
  // The side direction that the splay turns towards: a positive b swings the toe to r, a negative
  // one away from it.
  Vec3 r = vec3_cross(f, s);
  Vec3 t = vec3_normalize(vec3_add(vec3_scale(r, math_sin(b)), vec3_scale(f, math_cos(b))));
  // t is the splayed forward direction, and c tips the toe from it towards the shin's own line. At
  // c = 0 the foot's Z is t and its Y points straight back up the shin. The same sine and cosine
  // in both lines keep Z and Y at right angles when t is square to s.
  Vec3 zf = vec3_add(vec3_scale(t, math_cos(c)), vec3_scale(s, math_sin(c)));
  Vec3 yf = vec3_sub(vec3_scale(t, math_sin(c)), vec3_scale(s, math_cos(c)));
  Vec3 xf = vec3_cross(yf, zf);
  // The foot's origin sits 0.07 below the ankle along the foot's own Y axis, so it moves with the
  // pitch and has to be recomputed whenever c changes.
  draw_frame_make(out, xf, yf, zf, vec3_sub(ankle, vec3_scale(yf, 0.07f)));
}

// v without its component along the unit vector u.
static Vec3 reject(Vec3 v, Vec3 u) { return vec3_sub(v, vec3_scale(u, vec3_dot(v, u))); }

// Fills the frame from the simulated joints: they are brought to model space first, then each body
// part gets axes built from cross products of the lines between joints. mdl_matrix must already
// hold the unit's placement, since its height is the reference for the whole body.
void draw_fall_frame(const UnitPose* pose, float scale, SoldierFrame* frame) {
  // Written as a negated comparison so that a NaN scale is replaced as well as zero and negative
  // ones; the ground heights below are divided by it.
  if (!(scale > 1e-6f)) scale = 1.0f;
  float my = mdl_matrix.translation.y;
  // The simulation's heights are re-based onto the height at which the unit is drawn.
  float g = bmap_ground_height(pose->root_x, pose->root_z);
  // One offset serves all joints, so the body keeps its shape. With ground at 1.0 and the unit
  // drawn at 0.4, dy is -0.6, and a joint simulated at 1.2 lands at 0.6, still 0.2 above the base.
  float dy = my - g;
  // The order relied on below is 0 head, 1-2 shoulders, 3-4 hips, 5-6 elbows, 7-8 hands, 9-10
  // knees and 11-12 ankles, so a pair is read as its first index plus i.
  Vec3 l[ANIM_JOINTS];
  for (int32_t j = 0; j < ANIM_JOINTS; j++) {
    Vec3 p = pose->joint[j];
    l[j] = anim_world_to_model(vec3_make(p.x, p.y + dy, p.z));
  }
  // Ground height at each ankle relative to the drawn base, in model units. dy - my is just -g, so
  // ground at 1.3 under a foot with g = 1.0 and scale 1.5 gives 0.2.
  float ground_under_foot[2];
  for (int32_t i = 0; i < 2; i++) {
    Vec3 p = pose->joint[ANIM_J_ANKLE_L + i];
    ground_under_foot[i] = (bmap_ground_height(p.x, p.z) + dy - my) / scale;
  }

  // Chest.
  Vec3 s = vec3_scale(vec3_add(l[1], l[2]), 0.5f);
  Vec3 h = vec3_scale(vec3_add(l[3], l[4]), 0.5f);
  Vec3 x = vec3_normalize(vec3_sub(l[2], l[1]));
  Vec3 u = vec3_normalize(vec3_sub(s, h));
  Vec3 z = vec3_normalize(vec3_cross(x, u));
  // X keeps the exact shoulder line, and Y is the spine direction u straightened until it is
  // square to X. A twisted body therefore still gets a right-angled chest frame.
  Vec3 y = vec3_cross(z, x);
  frame->neck_point = vec3_sub(s, vec3_scale(y, 0.13f));
  draw_frame_make(&frame->chest, x, y, z, frame->neck_point);

  // Head, turned to one side or the other by the pose slot so that neighbours differ.
  Vec3 p = vec3_add(s, vec3_scale(y, 0.03f));
  Vec3 yh = vec3_normalize(vec3_sub(l[0], p));
  Vec3 xh = vec3_normalize(vec3_cross(yh, z));
  Vec3 zh = vec3_cross(xh, yh);
  int32_t slot = anim_pose_index(pose);
  // Bit 1 of the slot changes every two slots: 0 and 1 turn by -0.35 radians, 2 and 3 by 0.35, 4
  // and 5 by -0.35 again. A pose without a slot also takes -0.35.
  float a = (slot >= 0 && (slot & 2)) ? 0.35f : -0.35f;
  float ca = math_cos(a), sa = math_sin(a);
  Vec3 xr = vec3_sub(vec3_scale(xh, ca), vec3_scale(zh, sa));
  Vec3 zr = vec3_add(vec3_scale(zh, ca), vec3_scale(xh, sa));
  draw_frame_make(&frame->head, xr, yh, zr, l[0]);
  frame->head_point = l[0];

  // Pelvis.
  Vec3 xp = vec3_normalize(vec3_sub(l[4], l[3]));
  // The pelvis takes its own hip line but shares u with the chest, so a twist between shoulders
  // and hips shows while both follow one spine.
  Vec3 zp = vec3_normalize(vec3_cross(xp, u));
  Vec3 yp = vec3_cross(zp, xp);
  frame->pelvis_point = h;
  draw_frame_make(&frame->pelvis, xp, yp, zp, h);
  frame->grip = frame->pelvis;

  // Legs.
  for (int32_t i = 0; i < 2; i++) {
    Vec3 hip = l[3 + i], knee = l[9 + i], ankle = l[11 + i];
    frame->hip[i] = hip;
    frame->knee[i] = knee;
    frame->ankle[i] = ankle;
    Vec3 bend = vec3_sub(knee, vec3_scale(vec3_add(hip, ankle), 0.5f));
    // What is left after removing the part along the leg is the way the knee points. With the hip
    // at the origin, ankle (0, -0.8, 0) and knee (0, -0.3, 0.1), the offset (0, 0.1, 0.1) becomes
    // (0, 0, 0.1). Under 0.02 the leg is nearly straight and the direction would be noise, so the
    // pelvis's forward axis stands in.
    bend = reject(bend, vec3_normalize(vec3_sub(ankle, hip)));
    frame->foot_dir[i] = vec3_length(bend) < 0.02f ? zp : vec3_normalize(bend);

    Vec3 shin = vec3_normalize(vec3_sub(ankle, knee));
    Vec3 fwd = reject(frame->foot_dir[i], shin);
    fwd = vec3_length(fwd) < 0.05f ? zp : vec3_normalize(fwd);
    float splay = i == 0 ? 0.45f : -0.45f;
    fall_foot(&frame->foot[i], ankle, shin, fwd, splay, 0.45f);
    // A toe that would sink into the ground tilts the foot further up, once.
    const Mat34* f = &frame->foot[i];
    // Height of the toe, 0.17 along the foot, above the ground under that foot. The sole's 0.05
    // counts in full when the foot's Y axis is vertical and not at all when it is level.
    float toe = f->translation.y + 0.17f * f->z_axis.y - 0.05f * math_fabs(f->y_axis.y) - ground_under_foot[i];
    if (toe <= 0.02f) {
      // The pitch grows with the depth: a toe at 0.02 keeps 0.45, one at -0.03 gets 0.45 + 0.95 *
      // 0.35, about 0.78, and the cap holds it at 1.4 for anything deeper than about -0.12.
      float c = 0.45f + 0.95f * math_fmin(1.0f, 7.0f * (0.02f - toe));
      fall_foot(&frame->foot[i], ankle, shin, fwd, splay, c);
    }
  }

  // Arms: each hand's Z axis runs along its forearm.
  for (int32_t i = 0; i < 2; i++) {
    frame->shoulder[i] = l[1 + i];
    frame->elbow[i] = l[5 + i];
    frame->hand_point[i] = l[7 + i];
    Vec3 d = vec3_normalize(vec3_sub(l[7 + i], l[5 + i]));
    // The reference is tilted slightly off vertical so that a forearm pointing straight up or down
    // still gives a cross product that is not zero.
    Vec3 xa = vec3_normalize(vec3_cross(vec3_make(0.01f, 1.0f, 0.02f), d));
    Vec3 ya = vec3_cross(d, xa);
    draw_frame_make(&frame->hand[i], xa, ya, d, l[7 + i]);
  }
}
