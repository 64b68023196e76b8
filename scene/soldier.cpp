// The humanoid figure: one soldier, VIP or two-legged machine drawn from its joint frame (the
// skeleton while it stands, the fall frame while it falls or lies dead): legs, pelvis, spine,
// torso and kit in the chest frame, the head in the head frame, the held item, arms, hands and
// shoulder pads, and the perk gear and marker.
#include <cstdint>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "data/rules.h"
#include "data/tables.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/figure.h"
#include "scene/soldier.h"
#include "squad/squad.h"

// Turns one unit into model-kit shapes. draw_soldier sorts the unit into person, machine or kind
// 8, picks its colours, fills a SoldierFrame with joint points and frames, then draws the parts
// from the legs up to the arms. Joint points are in the figure's own space, so a part that enters
// a joint frame must put the earlier matrix back before the next one starts. The parts also share
// the kit's beam hint and material remap, which have to be reset after use. This variable holds
// the altered colours of the current figure and is overwritten by the next one that needs them.
SoldierColours draw_soldier_colours;

// Shoulder-pad size by class index, left then right; 0 no pad.
const float draw_pad_sizes[8][2] = {{1.4f, 1.4f}, {0.8f, 1.25f}, {0.0f, 1.0f}, {1.05f, 1.05f},
                                    {1.55f, 1.55f}, {0.7f, 0.9f}, {1.1f, 0.8f}, {0.75f, 0.75f}};

namespace {

// figure_colours gives these two to people whose side is not 0, while the OWN_MACHINE pair goes to
// machines of side 0. Other machines and kind 8 keep their table row.
const float ENEMY_PRIMARY[3] = {0.3f, 0.05f, 0.05f};
const float ENEMY_ACCENT[3] = {1.0f, 0.25f, 0.15f};
const float OWN_MACHINE_PRIMARY[3] = {0.08f, 0.2f, 0.28f};
const float OWN_MACHINE_ACCENT[3] = {0.2f, 0.7f, 1.0f};

void copy3(float* dst, const float* src) {
  dst[0] = src[0];
  dst[1] = src[1];
  dst[2] = src[2];
}

// Enters a frame member of the figure (between a push and its pop).
void enter(const Mat34* m) { draw_apply_frame(m); }

// The range check comes before the table read. An item outside the table gives -1, which fails the
// class 3 tests in draw_soldier, so such a unit is handled like one with an ordinary weapon.
int32_t item_class_of(int32_t item) {
  if (item < 0 || item >= ITEM_TYPE_COUNT) return -1;
  return data_item_types[item].item_class;
}

// The up hint the limb segments turn their profile by.
Vec3 limb_up(Vec3 foot_dir) { return foot_dir.z > 0.9999f ? vec3_make(0.0001f, 0.0f, 0.9999f) : foot_dir; }

// A frame at origin with axes X, Y and Z = X x Y.
Mat34 frame_of(Vec3 x, Vec3 y, Vec3 origin) {
  Mat34 m;
  // The third axis is derived, so x and y must be unit length and perpendicular for the cross
  // product to be unit length too. X = (1, 0, 0) with Y = (0, 1, 0) gives Z = (0, 0, 1).
  draw_frame_make(&m, x, y, vec3_cross(x, y), origin);
  return m;
}

// Compares the item with ten consecutive rule entries, 2360 to 2369. draw_perk_gear and
// draw_perk_device_arm both ask this, so that the device is shown in one place at a time.
int32_t is_perk_item(int32_t item) {
  for (int32_t i = 0; i < 10; i++)
    if (data_rules[2360 + i] == item) return 1;
  return 0;
}

}  // namespace

// ---- legs ----------------------------------------------------------------------------------

void draw_soldier_leg(Vec3 hip, Vec3 knee, Vec3 ankle, Vec3 foot_dir, float build, const Mat34* foot,
                      const SoldierColours* colours, const float* sole) {
  const float* base = colours->rgb[COLOUR_BASE];
  Vec3 leg_axis = vec3_normalize(vec3_sub(hip, ankle));
  // For an upright leg with the foot pointing along +z this is (0, 1, 0) x (0, 0, 1) = (1, 0, 0),
  // the figure's +x. The product shrinks to zero if the foot direction runs along the leg, so the
  // two must differ.
  Vec3 side_axis = vec3_normalize(vec3_cross(leg_axis, foot_dir));
  // The hint is shared kit state. It is set for the thigh and shin only and goes back to +z right
  // after them, because the arm, neck and spine beams drawn later do not set it themselves.
  mdl_beam_up = limb_up(foot_dir);
  Vec3 top = vec3_add(hip, vec3_make(0.0f, 0.025f, 0.0f));
  mdl_beam_shaped(60, top, &knee, 0.086f * build, 0.096f, 0.035f, base, 13);
  mdl_beam_shaped(61, knee, &ankle, 0.065f * build, 0.071f, 0.035f, base, 13);
  mdl_beam_up = vec3_make(0.0f, 0.0f, 1.0f);

  Mat34 saved = mdl_matrix;
  // Here Y is the foot direction, so for an upright leg Z points down. The pad's 0.042 along Y
  // therefore moves it forward of the knee, and its -0.005 along Z lifts it slightly.
  Mat34 knee_frame = frame_of(side_axis, foot_dir, knee);
  enter(&knee_frame);
  mdl_shape_at(69, 0.0f, 0.042f, -0.005f, 0.056f * build, 0.04f, 0.07f, colours->rgb[COLOUR_PRIMARY], 4);
  mdl_matrix = saved;

  Vec3 up_shin = vec3_normalize(vec3_sub(knee, ankle));
  // This second frame has its origin at the knee and Y up the shin, so the pieces below follow the
  // lower leg when the knee bends, unlike the knee pad, which follows the foot direction.
  Mat34 shin_frame = frame_of(side_axis, up_shin, knee);
  enter(&shin_frame);
  mdl_ellipsoid_at(0.0f, -0.055f, -0.004f, 0.069f * build, 0.011f, 0.072f, sole, 6);
  // Moves from the knee down to 0.055 above the ankle, whatever the shin length. A shin of 0.4
  // gives 0.055 - 0.4 = -0.345.
  mdl_translate(0.0f, 0.055f - vec3_length(vec3_sub(knee, ankle)), 0.0f);
  mdl_ellipsoid_at(0.0f, -0.012f, 0.0f, 0.06f * build, 0.026f, 0.063f, base, 13);
  mdl_matrix = saved;

  enter(foot);
  mdl_shape_at(66, 0.0f, 0.028f, 0.042f, 0.057f * build, 0.1f, 0.132f, colours->rgb[COLOUR_SECONDARY], 6);
  mdl_shape_at(66, 0.0f, -0.05f, 0.042f, 0.063f * build, 0.021f, 0.135f, sole, 6);
  mdl_matrix = saved;
}

// ---- torso ---------------------------------------------------------------------------------

void draw_soldier_torso(float build, const SoldierColours* colours, int32_t plates) {
  const float* p = colours->rgb[COLOUR_PRIMARY];
  const float* s = colours->rgb[COLOUR_SECONDARY];
  const float* base = colours->rgb[COLOUR_BASE];
  float mixed[3];
  // The weights add up to 0.85, so the vest comes out darker than a plain blend: primary 0.3 and
  // secondary 0.2 give 0.15 + 0.07 = 0.22.
  for (int32_t c = 0; c < 3; c++) mixed[c] = p[c] * 0.5f + s[c] * 0.35f;
  mdl_shape_at(64, 0.0f, -0.07f, 0.0f, 0.2f * build, 0.285f, 0.125f, base, 13);
  mdl_shape_at(64, 0.0f, -0.045f, 0.004f, 0.206f * build, 0.215f, 0.139f, mixed, 6);
  mdl_ellipsoid_at(0.0f, 0.2f, -0.012f, 0.078f, 0.034f, 0.072f, base, 13);
  if (plates == 1) draw_armor_plate(0.0f, 0.01f, 0.123f, 0.128f * build, 0.14f, 0.034f, 0.0f, p, 4);
  // The back plate belongs to both 0 and 1, the front plate to 1 alone, so -1 passes both tests
  // and leaves the torso bare.
  if (plates == 0 || plates == 1) draw_armor_plate(0.0f, 0.01f, -0.118f, 0.13f * build, 0.15f, 0.03f, 0.0f, p, 4);
}

// ---- perk gear -----------------------------------------------------------------------------

void draw_perk_gear(const Unit* unit, float build) {
  int32_t perk = draw_slot_perk(unit);
  Mat34 saved = mdl_matrix;
  if (perk >= 8) {
    // The offset is applied before the turn and the scale, so it stays in chest units. After the
    // scale of 1.15 the same -0.25 would reach -0.2875. Perks 0 and 2 to 7 fall through both
    // branches and draw nothing.
    mdl_translate(-0.25f * build, -0.2f, 0.1f);
    mdl_rotate_y(-0.5f);
    mdl_scale(1.15f);
    draw_perk_piece(perk);
  } else if (perk == 1 && !is_perk_item(unit->weapon)) {
    // The device rides on the back while the perk weapon is not in hand.
    mdl_translate(0.0f, 0.0f, -0.2f - 0.02f * build);
    mdl_rotate_y(MATH_PI);
    mdl_scale(0.9f);
    draw_perk_device();
  }
  mdl_matrix = saved;
}

// The counterpart of the back-carried device in draw_perk_gear: with perk 1 it sits on the forearm
// exactly when the perk weapon is held. Once dead_time runs, a unit holding that weapon shows it
// in neither place. Must be called in figure space, where elbow and hand_point are given.
void draw_perk_device_arm(const Unit* unit, Vec3 elbow, Vec3 hand_point, float side) {
  if (draw_slot_perk(unit) != 1 || !is_perk_item(unit->weapon) || unit->dead_time > 0.0f) return;
  // A point 55% of the way from elbow to hand: heights of 1.0 and 0.8 give 0.89.
  Vec3 p = vec3_add(elbow, vec3_scale(vec3_sub(hand_point, elbow), 0.55f));
  Mat34 saved = mdl_matrix;
  mdl_translate(p.x + 0.03f * side, p.y - 0.02f, p.z + 0.13f);
  mdl_rotate_y(0.18f * side);
  mdl_scale(1.45f);
  draw_perk_device();
  mdl_matrix = saved;
}

// Expects the unscaled head frame as the current matrix, since its height of 0.46 is measured from
// there. The slot is checked before it indexes the two perk arrays, so a unit outside the unit
// array gets no marker. When both flags are set, the primed colours win.
void draw_perk_marker(const Unit* unit) {
  if (game_state != PLAY || !unit->alive) return;
  int32_t slot = anim_unit_array_index(unit);
  if (slot < 0) return;
  int32_t primed = unit_perk_primed[slot] != 0, countdown = unit_perk_countdown[slot] != 0;
  if (!primed && !countdown) return;
  // Swings between -1 and 1, one cycle per 2 pi / 6, about 1.05 units of game_time. In the primed
  // colours each swing is a third of its centre value (0.6 with 0.2), so the brightness pulses
  // while the hue stays the same.
  float w = math_sin(6.0f * game_time);
  float a[3], b[3];
  if (primed) {
    a[0] = 0.15f + 0.05f * w, a[1] = 0.6f + 0.2f * w, a[2] = 0.225f + 0.075f * w;
    b[0] = 0.225f + 0.075f * w, b[1] = 0.75f + 0.25f * w, b[2] = 0.3f + 0.1f * w;
  } else {
    a[0] = 0.675f + 0.225f * w, a[1] = 0.3f + 0.1f * w, a[2] = 0.08f;
    b[0] = 0.75f + 0.25f * w, b[1] = 0.375f + 0.125f * w, b[2] = 0.1f;
  }
  mdl_glow_box_at(0.0f, 0.46f, 0.0f, 0.05f, 0.05f, 0.05f, a[0], a[1], a[2], 1.6f);
  Mat34 saved = mdl_matrix;
  mdl_translate(0.0f, 0.46f, 0.0f);
  // The spin comes before the tilt, so the tilted model sweeps around the vertical axis instead of
  // turning about its own length.
  mdl_rotate_y(1.5f * game_time);
  mdl_rotate_z(0.9f);
  mdl_scale(1.8f);
  static const float white[3] = {0.82f, 0.82f, 0.78f};
  static const float grey[3] = {0.3f, 0.32f, 0.35f};
  Vec3 top = vec3_make(0.0f, 0.05f, 0.0f), mid = vec3_make(0.0f, -0.06f, 0.0f), tip = vec3_make(0.0f, -0.1f, 0.0f);
  mdl_beam(top, &mid, 0.016f, 0.0f, white, 6);
  mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.012f, 0.04f, 0.012f, b[0], b[1], b[2], 3.0f);
  mdl_beam(tip, &mid, 0.003f, 0.0f, grey, 4);
  mdl_matrix = saved;
}

// ---- the figure ----------------------------------------------------------------------------

namespace {

// The colours of the figure by who it is.
const SoldierColours* figure_colours(const Unit* unit, int32_t person, int32_t machine) {
  // A kind outside the table falls back to row 0. The result points either at the shared table row
  // or at draw_soldier_colours, so rows are copied before a colour is changed and the table keeps
  // its values.
  const SoldierColours* row =
      &unit_kind_colours[unit->kind >= 0 && unit->kind < UNIT_KIND_COLOUR_ROWS ? unit->kind : 0];
  // The look value packs three four-bit fields: 0x235 means head style 5, tint 3 and outfit 2.
  // Tints 0 and 10 to 15 leave the row as it is.
  int32_t tint = (unit->look >> 4) & 15;
  if (person && unit->side == 0) {
    if (tint < 1 || tint > 9) return row;
    draw_soldier_colours = *row;
    copy3(draw_soldier_colours.rgb[COLOUR_PRIMARY], draw_team_tints[tint]);
    return &draw_soldier_colours;
  }
  // Only people of other sides get here, because the branch above returns on both of its paths.
  if (person) {
    draw_soldier_colours = *row;
    copy3(draw_soldier_colours.rgb[COLOUR_PRIMARY], ENEMY_PRIMARY);
    copy3(draw_soldier_colours.rgb[COLOUR_ACCENT], ENEMY_ACCENT);
    return &draw_soldier_colours;
  }
  if (machine && unit->side == 0) {
    draw_soldier_colours = *row;
    copy3(draw_soldier_colours.rgb[COLOUR_PRIMARY], OWN_MACHINE_PRIMARY);
    copy3(draw_soldier_colours.rgb[COLOUR_ACCENT], OWN_MACHINE_ACCENT);
    return &draw_soldier_colours;
  }
  return row;
}

// Must be called inside the pelvis frame. Kind 8 stops after the hip shape; the others add a belt
// band, a buckle and two pouches per side, whose x offsets widen with the build while their sizes
// stay fixed.
void draw_pelvis(float b, const SoldierColours* c, int32_t material, int32_t kind) {
  mdl_shape_at(65, 0.0f, 0.035f, 0.006f, 0.162f * b, 0.105f, 0.106f, c->rgb[COLOUR_BASE], material);
  if (kind == 8) return;
  mdl_shape_at(65, 0.0f, 0.1f, 0.0f, 0.172f * b, 0.026f, 0.122f, draw_sole_colour, 6);
  mdl_box_at(0.0f, 0.1f, 0.12f, 0.03f, 0.022f, 0.008f, 0.005f, draw_brass_colour, 4);
  for (int32_t i = 0; i < 2; i++) {
    float side = i == 0 ? -1.0f : 1.0f;
    mdl_shape_at(70, 0.1f * b * side, 0.06f, 0.122f, 0.036f, 0.046f, 0.026f, c->rgb[COLOUR_SECONDARY], 6);
    mdl_shape_at(70, 0.172f * b * side, 0.035f, -0.015f, 0.026f, 0.062f, 0.05f, c->rgb[COLOUR_SECONDARY], 6);
  }
}

// Draws the pad of side i and relies on the figure matrix being current. It takes the chest's axes
// with the shoulder joint as origin, so the pad leans with the torso and does not turn with the
// arm. Kind 8 is neither person nor machine, keeps size 0 and gets no pad.
void draw_shoulder_pad(const Unit* unit, const SoldierFrame* f, const SoldierColours* c, float b, int32_t i,
                       int32_t person, int32_t machine) {
  float side = i == 0 ? -1.0f : 1.0f;
  float z = 0.0f;
  if (person) z = draw_pad_sizes[unit_kind_class_index(unit->kind)][i];
  else if (machine) z = 1.0f;
  if (!(z > 0.0f)) return;
  Mat34 saved = mdl_matrix;
  Mat34 pad = f->chest;
  pad.translation = f->shoulder[i];
  enter(&pad);
  mdl_translate(0.025f * side, 0.02f, 0.0f);
  mdl_rotate_z(-0.35f * side);
  if (machine) {
    mdl_scale(z);
    draw_mech_shoulder(side, b, c);
    mdl_matrix = saved;
    return;
  }
  // Compresses the table range: size 0.7 scales by 0.858 and 1.55 by 1.147, so pads differ less
  // than their table values do.
  mdl_scale(0.34f * z + 0.62f);
  mdl_shape_at(69, 0.0f, -0.012f, 0.0f, 0.084f * b, 0.076f, 0.094f, c->rgb[COLOUR_PRIMARY], 4);
  // The second, lower layer needs a size above 0.9. Class 1 has it on the right only (0.8 and
  // 1.25), and class 5 on neither side, as 0.9 itself does not pass.
  if (z > 0.9f) {
    Mat34 inner = mdl_matrix;
    mdl_translate(0.022f * side, -0.062f, 0.0f);
    mdl_rotate_z(0.12f * side);
    mdl_shape_at(69, 0.0f, 0.0f, 0.0f, 0.077f * b, 0.062f, 0.084f, c->rgb[COLOUR_SECONDARY], 4);
    mdl_matrix = inner;
  }
  if (unit->kind == 3) mdl_glow_cross_at(0.02f * side, 0.0f, 0.085f, 0.025f, 1.0f, 0.08f, 0.06f);
  if (i == 0) {
    mdl_box_at(0.0f, 0.01f, 0.086f, 0.05f * b, 0.009f, 0.006f, 0.005f, c->rgb[COLOUR_ACCENT], 4);
    if (draw_unit_highlighted(unit)) {
      mdl_glow_box_at(0.0f, 0.025f, 0.088f, 0.05f * b, 0.011f, 0.005f, 1.0f, 0.3f, 0.08f, 2.6f);
      mdl_glow_box_at(0.0f, -0.015f, 0.088f, 0.05f * b, 0.011f, 0.005f, 1.0f, 0.3f, 0.08f, 2.6f);
    }
  } else {
    // Integer division, capped at three: levels 2 and 3 give one chevron, 4 and 5 give two, 6 and
    // above give three. They start at z -0.035 and step forward by 0.035.
    int32_t chevrons = math_imin(unit->level / 2, 3);
    for (int32_t j = 0; j < chevrons; j++)
      mdl_box_at(0.0f, 0.058f, 0.035f * (float)j - 0.035f, 0.035f, 0.006f, 0.01f, 0.006f, draw_brass_colour, 4);
  }
  mdl_matrix = saved;
}

}  // namespace

// Draws the whole figure in a fixed order and gives back the matrix it was called with. The
// material remap is not saved: it is 0 on return whatever it was before. draw_unit_scale must
// already hold this unit's scale, since the fallen branch uses it in place of the scale argument.
void draw_soldier(const Unit* unit, float scale, int32_t heavy) {
  // 1. Who is drawn.
  int32_t kind = unit->kind;
  int32_t person = unit_kind_is_soldier(kind);
  // Kind 8 is neither person nor machine. It follows the human branches below, with its own
  // exceptions for material, plates, head and hands.
  int32_t machine = !person && kind != 8;
  // The look bits count only for people of side 0, or for all people in a duel. Otherwise style
  // and outfit stay 0, which selects the head and kit by kind.
  int32_t look = person && (unit->side == 0 || battle_duel != 0);
  int32_t outfit = look && ((unit->look >> 8) & 15) < 10 ? (unit->look >> 8) & 15 : 0;
  int32_t material = kind == 8 ? 6 : 13;

  // 2. Colours; the figure paints with the unit surfaces.
  const SoldierColours* c = figure_colours(unit, person, machine);
  mdl_material_remap = 1;

  // 3. Aim turn and build.
  int32_t slot = anim_unit_array_index(unit);
  float aim_turn = 0.0f;
  // The slot test must precede the array read. Static poses, dead units and states other than PLAY
  // keep a twist of 0.
  if (!anim_pose_static && game_state == PLAY && slot >= 0 && unit->alive) aim_turn = unit_aim_twist[slot];
  float b = draw_build_factor(unit, heavy);

  // 4. The joint frame.
  mdl_push();
  Mat34 outer = mdl_matrix;
  SoldierFrame f;
  const UnitPose* pose = anim_pose_current;
  if (pose && pose->fallen) {
    // The fallen body lies in world orientation at the model's origin.
    Vec3 at = mdl_matrix.translation;
    // Keeps only the position: the identity drops the heading turn and scale of the incoming
    // matrix, and draw_unit_scale is then applied afresh. The aim twist is not used here.
    mdl_identity();
    mdl_translate(at.x, at.y, at.z);
    mdl_scale(draw_unit_scale);
    draw_fall_frame(pose, draw_unit_scale, &f);
  } else {
    mdl_rotate_y(aim_turn);
    mdl_scale(scale);
    anim_skeleton(unit, pose, scale, heavy, &f);
  }
  // The space in which every joint point and frame of f is given. Each later part returns to it
  // before the next frame is entered.
  Mat34 body = mdl_matrix;

  // 5. Legs.
  for (int32_t i = 0; i < 2; i++) {
    if (machine)
      draw_mech_leg(f.hip[i], f.knee[i], f.ankle[i], f.foot_dir[i], &f.foot[i], i == 0 ? -1.0f : 1.0f, b, c, heavy);
    else
      draw_soldier_leg(f.hip[i], f.knee[i], f.ankle[i], f.foot_dir[i], b, &f.foot[i], c, draw_sole_colour);
  }

  // 6..8. Pelvis and spine.
  if (machine) {
    draw_mech_pelvis(&f.pelvis, f.pelvis_point, f.neck_point, b, c);
  } else {
    enter(&f.pelvis);
    draw_pelvis(b, c, material, kind);
    mdl_matrix = body;
    // The spine starts 13% of the way up from the pelvis: heights 1.0 and 1.5 give 1.065.
    Vec3 low = vec3_add(f.pelvis_point, vec3_scale(vec3_sub(f.neck_point, f.pelvis_point), 0.13f));
    mdl_beam(low, &f.neck_point, 0.112f * b, 0.12f, c->rgb[COLOUR_BASE], material);
  }

  // 9. Chest frame: torso, hero mark, straps and kit.
  enter(&f.chest);
  // Taken straight after entering the chest, before any kit piece can move the matrix, so the
  // stored value is the plain chest frame.
  draw_chest_matrix = mdl_matrix;
  draw_chest_valid = 1;
  if (machine) {
    draw_mech_torso(b, c, heavy);
  } else {
    int32_t plates = kind == 8 ? -1 : (person && outfit == 0 && (kind == 1 || kind == 20 || kind == 25)) ? 1 : 0;
    draw_soldier_torso(b, c, plates);
  }
  if (person && unit->side == 0 && squad_is_hero(unit)) {
    mdl_glow_box_at(0.0f, 0.05f, 0.15f, 0.034f, 0.011f, 0.006f, 1.0f, 0.78f, 0.25f, 2.2f);
    mdl_glow_box_at(0.0f, 0.05f, 0.15f, 0.011f, 0.034f, 0.006f, 1.0f, 0.78f, 0.25f, 2.2f);
  }
  if (!machine) {
    for (int32_t i = 0; i < 2; i++) {
      float side = i == 0 ? -1.0f : 1.0f;
      Vec3 a = vec3_make(0.13f * b * side, 0.16f, -0.1f), e = vec3_make(0.135f * b * side, 0.12f, 0.09f);
      mdl_beam(a, &e, 0.022f, 0.0f, c->rgb[COLOUR_SECONDARY], 6);
    }
    // An outfit replaces the class kit. It is 0 for kind 8, which therefore gets neither.
    if (outfit >= 1 && outfit <= 9) draw_outfit(outfit, unit, c, b);
    else if (person) draw_class_kit(unit, c, b);
    if (person) {
      int32_t tier = unit_armor_tier(unit);
      if (tier > 0) draw_armor_tier_piece(tier, b);
      int32_t body_module = draw_slot_module(unit, 1);
      if (body_module != 0) draw_body_module(body_module, b, unit);
      draw_perk_gear(unit, b);
    }
  }
  mdl_matrix = body;

  // 10. Head.
  enter(&f.head);
  if (machine) {
    draw_mech_head(unit, c, heavy);
  } else {
    mdl_scale(0.92f);
    if (draw_is_large_on_screen()) mdl_translate(0.0f, -0.018f, 0.0f);
    int32_t style = look ? unit->look & 15 : 0;
    int32_t head_module = person ? draw_slot_module(unit, 0) : 0;
    // Head modules 1 and 2 replace the chosen head gear with the bare head of style 5, and the
    // module is then drawn over it.
    if (head_module == 1 || head_module == 2) style = 5;
    if (kind == 8) style = 5;
    if (style == 0) {
      draw_head_by_type(c, unit);
    } else {
      if (kind == 8 && (base_campaign_level == 4 || game_state == BASE)) {
        mdl_box_at(0.0f, 0.11f, -0.01f, 0.115f, 0.055f, 0.125f, 0.05f, draw_brass_colour, 4);
        mdl_box_at(0.0f, 0.08f, 0.03f, 0.12f, 0.012f, 0.15f, 0.01f, draw_brass_colour, 4);
      }
      draw_soldier_headgear(style, c, unit);
    }
    if (head_module != 0) draw_head_module(head_module, unit);
    if (person) {
      // Re-entering the head frame drops the 0.92 scale and the close-up shift, so the marker's
      // height does not change with them.
      mdl_matrix = body;
      enter(&f.head);
      draw_perk_marker(unit);
    }
  }
  mdl_matrix = body;

  // 11. Neck.
  Vec3 neck_low = draw_frame_point(&f.chest, 0.0f, 0.15f, 0.0f);
  if (machine) {
    mdl_beam(neck_low, &f.head_point, 0.055f, 0.0f, c->rgb[COLOUR_BASE], material);
  } else {
    // The top end is taken from the head frame and the bottom from the chest frame, so the neck
    // spans the two however the head is turned.
    Vec3 neck_high = draw_frame_point(&f.head, 0.0f, -0.045f, 0.0f);
    const float* skin = draw_skin_tones[unit->name_index & 3];
    if (draw_is_large_on_screen())
      mdl_beam(neck_low, &neck_high, draw_look_variant(unit) ? 0.041f : 0.053f, 0.1f, skin, 25);
    else
      mdl_beam(neck_low, &neck_high, 0.043f, 0.0f, skin, 6);
  }

  // 12. Held item: a falling figure's weapon drops out of its hand and is drawn apart.
  int32_t weapon_class = item_class_of(unit->weapon);
  if (!anim_pose_static && !(unit->dead_time > 0.0f)) {
    enter(&f.grip);
    if (heavy) mdl_scale(1.5f);
    // The remap is switched off so that the item keeps its own materials, then on again for the
    // arms. Class 3 items get no kick; for the rest a pulse of 0.5 slides the model back by 0.03.
    mdl_material_remap = 0;
    draw_item(unit->weapon, weapon_class == 3 ? 0.0f : unit->pulse);
    mdl_material_remap = 1;
    mdl_matrix = body;
  }

  // 13. Arms, hands and shoulder pads; the hands open flat in the first 0.45 s of a fall.
  float open = machine ? 0.0f : math_smoothstep(0.0f, 0.45f, unit->dead_time);
  int32_t weapon_side = weapon_class == 3 ? 1 : 0;
  static const float hand_block_size[3] = {0.042f, 0.045f, 0.05f};
  for (int32_t i = 0; i < 2; i++) {
    float side = i == 0 ? -1.0f : 1.0f;
    if (machine) {
      draw_mech_arm(f.shoulder[i], f.elbow[i], f.hand_point[i], side, b, c, heavy);
      mdl_box_at(f.hand_point[i].x, f.hand_point[i].y, f.hand_point[i].z, hand_block_size[0], hand_block_size[1],
                 hand_block_size[2], 0.035f, c->rgb[COLOUR_SECONDARY], 4);
    } else {
      const float* base = c->rgb[COLOUR_BASE];
      mdl_beam_shaped(62, f.shoulder[i], &f.elbow[i], 0.06f * b, 0.062f, 0.04f, base, material);
      mdl_beam_shaped(63, f.elbow[i], &f.hand_point[i], 0.05f * b, 0.052f, 0.022f, base, material);
      mdl_ellipsoid_at(f.elbow[i].x, f.elbow[i].y, f.elbow[i].z, 0.05f * b, 0.05f, 0.052f, base, material);
      if (person && i == weapon_side) draw_perk_device_arm(unit, f.elbow[i], f.hand_point[i], side);
      if (kind == 8) {
        mdl_box_at(f.hand_point[i].x, f.hand_point[i].y, f.hand_point[i].z, hand_block_size[0], hand_block_size[1],
                   hand_block_size[2], 0.035f, c->rgb[COLOUR_SECONDARY], 4);
      } else {
        enter(&f.hand[i]);
        // Fully open, the hand is 1.25 times as large across but 1.25 * 0.45 = 0.5625 times as
        // thick. With open at 0 both factors are 1.
        mdl_scale(1.0f + 0.25f * open);
        mdl_scale_y(1.0f - 0.55f * open);
        draw_hand(side, c->rgb[COLOUR_SECONDARY]);
        mdl_matrix = body;
      }
    }
    draw_shoulder_pad(unit, &f, c, b, i, person, machine);
  }

  // 14.
  mdl_matrix = outer;
  mdl_pop();
  mdl_material_remap = 0;
}
