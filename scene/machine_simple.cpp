// The simple machine models: the silhouettes, moving parts and glows of the full models from
// rounded boxes and plain beams, with the simple legs and without ground tilt or anchor; the
// panel kit that dresses their box bodies; the simple variant chassis; and the two attachments
// of the humanoid machines (the riot shield of kind 11, the shoulder cannons of kind 24).
#include <cstdint>

#include "data/tables.h"
#include "scene/machine_local.h"

using namespace machine_local;

namespace {

// PANEL_DARK and PANEL_GREY are the fixed tones of the panel kit. BARREL_DARK and MUZZLE_GREY
// belong to the guns and running gear, so these parts keep their look whatever colours the unit
// wears.
const float PANEL_DARK[3] = {0.025f, 0.028f, 0.03f};
const float PANEL_GREY[3] = {0.28f, 0.29f, 0.28f};
const float BARREL_DARK[3] = {0.1f, 0.11f, 0.12f};
const float MUZZLE_GREY[3] = {0.22f, 0.23f, 0.25f};

// Takes the colour as an array, so that a unit's accent or a local constant can be passed whole;
// mdl_glow_box_at wants the three channels apart.
void glow_box(float x, float y, float z, float hx, float hy, float hz, const float* rgb, float glow) {
  mdl_glow_box_at(x, y, z, hx, hy, hz, rgb[0], rgb[1], rgb[2], glow);
}

}  // namespace

// Dresses a box body centred on the current origin, with w, h and d as its half extents, +Z its
// front and -Z its back. Nothing here moves to the body, so the caller must set the matrix first.
// Sizes across the faces scale with the body while plate thicknesses are fixed. With w 0.15, h
// 0.12 and d 0.36 the front plate is 0.132 by 0.096 in half extents and stands 0.025 proud of the
// face.
void draw_machine_panels(float w, float h, float d, const SoldierColours* colours, int32_t flags) {
  const float* P = colours->rgb[COLOUR_PRIMARY];
  const float* S = colours->rgb[COLOUR_SECONDARY];
  mdl_box_at(0.0f, 0.0f, d, 0.88f * w, 0.8f * h, 0.025f, 0.012f, P, 14);
  mdl_box_at(0.0f, 0.0f, -d, 0.72f * w, 0.82f * h, 0.028f, 0.008f, PANEL_DARK, 6);
  // Three bars at -0.48h, 0 and 0.48h. The back plate ends at d + 0.028 and the bars reach d +
  // 0.044, so they stay visible on top of it.
  for (int32_t k = -1; k <= 1; k++)
    mdl_box_at(0.0f, 0.48f * h * (float)k, -d - 0.03f, 0.62f * w, 0.012f, 0.014f, 0.004f, PANEL_GREY, 4);
  for (int32_t i = 0; i < 2; i++)
    mdl_box_at((i == 0 ? -0.7f : 0.7f) * w, 0.53f * h, d + 0.028f, 0.017f, 0.017f, 0.012f, 0.008f, PANEL_GREY, 4);
  // Bit 0 of flags adds the larger dressing: lower front plates, side plates and two capped pipes
  // up the back. Kinds 26 and 29 ask for it, the other bodies in this file pass 0.
  if (flags & 1) {
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      mdl_box_at(0.73f * w * s, -0.64f * h, d + 0.035f, 0.26f * w, 0.25f * h, 0.028f, 0.01f, S, 3);
      mdl_box_at(0.96f * w * s, 0.0f, 0.0f, 0.025f, 0.75f * h, 0.68f * d, 0.009f, P, 14);
      beam(v3(0.8f * w * s, -0.45f * h, -d), v3(0.8f * w * s, 0.9f * h, -d), 0.04f, 0.0f, S, 14);
      // The cap sits at 0.93h, just above the pipe's end at 0.9h, and closes it.
      mdl_box_at(0.8f * w * s, 0.93f * h, -d, 0.032f, 0.012f, 0.032f, 0.025f, PANEL_DARK, 6);
    }
  }
  // The slanted stripe is turned in a matrix of its own, otherwise the marks drawn after it would
  // inherit the tilt of -0.55 radians.
  mdl_push();
  mdl_translate(-0.3f * w, 0.0f, d + 0.028f);
  mdl_rotate_z(-0.55f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.025f, 0.46f * h, 0.006f, 0.002f, S, 3);
  mdl_pop();
  if (flags & 1)
    for (int32_t k = 0; k < 2; k++)
      mdl_box_at((0.12f + 0.27f * (float)k) * w, 0.76f * h, d + 0.028f, 0.027f, 0.009f, 0.006f, 0.002f, PANEL_GREY, 4);
}

// ---- the simple variant chassis --------------------------------------------------------------

void draw_machine_variant(const Unit* unit, int32_t variant) {
  // The legs get the full hip height h, while the column and the heads use b, which drops by up to
  // 0.4 as the collapse goes from 0 to 1. The upper part therefore sinks between legs that are
  // handed an unchanged height.
  const SoldierColours* c = kind_colours(unit);
  float h = kind_height(unit) * 0.48f;
  float b = h - 0.4f * draw_machine_collapse;
  mdl_push();
  if (variant > 0) {
    int32_t two = variant == 2;
    draw_machine_legs_simple(variant, h, 0.16f, two ? 0.29f : 0.56f, two ? 0.065f : 0.09f, unit, c);
  } else {
    // Without a leg variant the chassis stands on two long side boxes, from 0.02 to 0.38 above the
    // ground. The column spans 0.15b to 0.85b, so it shortens with the collapse while the side
    // boxes stay put.
    for (int32_t i = 0; i < 2; i++)
      mdl_box_at(i == 0 ? -0.26f : 0.26f, 0.2f, 0.0f, 0.12f, 0.18f, 0.42f, 0.09f, c->rgb[COLOUR_SECONDARY], 14);
    mdl_box_at(0.0f, 0.5f * b, 0.0f, 0.22f, 0.35f * b, 0.25f, 0.04f, c->rgb[COLOUR_SECONDARY], 14);
  }
  // The kind 22 model is handed over as the head to draw. It leaves out its own tripod when the
  // unit's variant is not 0, so the two stands do not double up.
  variant_heads(unit, variant, b, draw_machine_22);
  mdl_pop();
}

// ---- kind 4 ------------------------------------------------------------------------------------

void draw_machine_4(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float strip[3] = {1.0f, 0.25f, 0.08f};
  const float eye[3] = {1.0f, 0.15f, 0.05f};
  // The pulse p drives the whole lunge: at p = 1 the body is 0.35 further forward, the head has
  // pitched from 0.15 to 0.5 and the jaw from 0.3 to 0.8 relative to the head.
  float p = pulse(unit);
  // Body height above the ground: 0.52 at rest with a sway of 0.01, and about 0.22 at full
  // collapse. The same y goes to hound_leg and to the body and head below, which keeps them
  // together.
  float y = 0.52f - 0.3f * draw_machine_collapse + 0.01f * math_sin(2.5f * game_time);
  mdl_push();
  // The legs are drawn before the lunge translation, so that shift does not drag them along.
  for (int32_t i = 0; i < 4; i++) {
    Vec3 hip, foot, knee;
    hound_leg(unit, i, y, &hip, &foot, &knee);
    Vec3 back = v3(0.035f, 0.0f, 0.0f);
    cyl(vec3_sub(hip, back), vec3_sub(knee, back), 0.018f, P, 4);
    beam(hip, knee, 0.065f, -0.1f, P, 4);
    beam(knee, foot, 0.045f, -0.25f, S, 4);
    mdl_box_at(knee.x, knee.y, knee.z, 0.06f, 0.06f, 0.06f, 0.05f, P, 4);
  }
  mdl_translate(0.0f, 0.0f, 0.35f * p);
  // The body's height offset is confined to this inner push. The head further down adds y again
  // from the ground, so without the pop it would be raised twice.
  mdl_push();
  mdl_translate(0.0f, y + 0.06f, 0.0f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.15f, 0.12f, 0.36f, 0.1f, P, 4);
  mdl_box_at(0.0f, 0.09f, -0.02f, 0.1f, 0.05f, 0.27f, 0.03f, S, 4);
  draw_machine_panels(0.15f, 0.12f, 0.36f, c, 0);
  // Four strips along the spine at z -0.22, -0.09, 0.04 and 0.17. The back plate ends at height
  // 0.14 and the strips span 0.137 to 0.153, so they are half sunk into it.
  for (int32_t j = 0; j < 4; j++) glow_box(0.0f, 0.145f, 0.13f * (float)j - 0.22f, 0.05f, 0.008f, 0.02f, strip, 2.5f);
  mdl_pop();
  mdl_translate(0.0f, y + 0.12f, 0.44f);
  mdl_rotate_x(0.35f * p + 0.15f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.1f, 0.085f, 0.16f, 0.05f, P, 4);
  for (int32_t i = 0; i < 2; i++) glow_box(i == 0 ? -0.055f : 0.055f, 0.03f, 0.145f, 0.022f, 0.014f, 0.02f, eye, 7.0f);
  // The jaw continues in the head's frame, so its pitch adds to the head's: 0.45 in total at rest
  // and 1.3 at p = 1.
  mdl_translate(0.0f, -0.08f, 0.08f);
  mdl_rotate_x(0.5f * p + 0.3f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.07f, 0.025f, 0.13f, 0.02f, S, 4);
  mdl_pop();
}

// ---- kinds 6 and 21 ----------------------------------------------------------------------------

void draw_machine_6(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float* A = c->rgb[COLOUR_ACCENT];
  mdl_push();
  // Kind 21 is the same model at 0.72 size. The lift comes after the scale and is shrunk with it:
  // 0.72 * (0.45 + 1.2) = 1.188, which keeps the small machine hovering at nearly the 1.2 of kind
  // 6.
  if (unit->kind == 21) {
    mdl_scale(0.72f);
    mdl_translate(0.0f, 0.45f, 0.0f);
  }
  float bob = 0.07f * math_sin((float)unit->kind + 1.8f * game_time + trunc_x(unit));
  // The collapse fades out the bob but does not lower the model here. The clamp to 1 keeps a
  // larger collapse value from turning the factor negative and starting the bob again in reverse.
  mdl_translate(0.0f, 1.2f + bob * (1.0f - math_fmin(1.0f, draw_machine_collapse)), 0.0f);
  mdl_rotate_x(0.25f * unit->move_blend);
  draw_machine_panels(0.18f, 0.14f, 0.17f, c, 0);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.2f, 0.2f, 0.2f, 0.07f, P, 4);
  mdl_box_at(0.0f, 0.0f, 0.13f, 0.12f, 0.12f, 0.1f, 0.1f, S, 4);
  // The core ends at z 0.23 and the glow at 0.245, so a thin lens shows in front of it.
  glow_box(0.0f, 0.0f, 0.225f, 0.06f, 0.06f, 0.02f, A, 6.0f);
  // Five petals a fifth of a turn apart (1.2566 is 2 pi / 5), all turning slowly with game_time.
  // The push inside the loop makes each petal start from the hub rather than from the one before.
  for (int32_t j = 0; j < 5; j++) {
    mdl_push();
    mdl_rotate_z(1.2566f * (float)j + 0.5f * game_time);
    mdl_translate(0.0f, 0.32f, -0.05f);
    mdl_rotate_x(0.3f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.07f, 0.14f, 0.03f, 0.025f, P, 4);
    glow_box(0.0f, 0.05f, 0.03f, 0.015f, 0.06f, 0.006f, A, 2.5f);
    mdl_pop();
  }
  mdl_box_at(0.0f, -0.2f, 0.2f, 0.03f, 0.03f, 0.3f, 0.025f, S, 4);
  mdl_box_at(0.0f, -0.2f, 0.02f, 0.055f, 0.05f, 0.12f, 0.02f, P, 4);
  mdl_glow_box_at(0.0f, -0.3f, -0.02f, 0.05f, 0.03f, 0.05f, 0.6f, 0.3f, 1.0f, 4.0f);
  // The barrel ends at z 0.5, so the mark lies 0.02 ahead of it. It is set before the pop, in the
  // body's frame, and so follows the bob and the forward tilt.
  fx_muzzle_mark(0.0f, -0.2f, 0.52f);
  mdl_pop();
}

// ---- kind 12 -----------------------------------------------------------------------------------

void draw_machine_12(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float tube[3] = {0.1f, 0.09f, 0.08f};
  float p = pulse(unit);
  mdl_push();
  // The legs come before the body's translation, so the body can sink by 0.4 in a collapse without
  // taking them down with it.
  draw_machine_legs_simple(4, 0.5f, 0.22f, 0.55f, 0.075f, unit, c);
  mdl_translate(0.0f, 0.58f - 0.4f * draw_machine_collapse, 0.0f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.32f, 0.17f, 0.36f, 0.1f, P, 4);
  mdl_box_at(0.0f, 0.12f, -0.2f, 0.22f, 0.12f, 0.14f, 0.05f, S, 3);
  mdl_glow_box_at(0.0f, 0.02f, 0.36f, 0.14f, 0.03f, 0.015f, 1.0f, 0.5f, 0.1f, 5.0f);
  // The panel kit is lowered by 0.12 and given a half height of 0.05. That puts its bottom edge at
  // -0.17, level with the underside of the body, and leaves the upper front free for the glow
  // strip.
  mdl_push();
  mdl_translate(0.0f, -0.12f, 0.0f);
  draw_machine_panels(0.32f, 0.05f, 0.36f, c, 0);
  mdl_pop();
  for (int32_t i = 0; i < 2; i++) mdl_box_at(i == 0 ? -0.34f : 0.34f, 0.06f, 0.0f, 0.07f, 0.12f, 0.24f, 0.05f, P, 4);
  // The order of these three steps matters: go to the pivot, pitch by -0.75 radians (about 43
  // degrees), then slide along the tilted axis. The slide shrinks from 0.22 to 0.10 at p = 1, so
  // the recoil runs along the tube and not along the ground.
  mdl_translate(0.0f, 0.26f, 0.02f);
  mdl_rotate_x(-0.75f);
  mdl_translate(0.0f, 0.0f, 0.22f - 0.12f * p);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.14f, 0.14f, 0.32f, 0.13f, tube, 4);
  mdl_box_at(0.0f, 0.0f, 0.3f, 0.16f, 0.16f, 0.05f, 0.05f, P, 4);
  mdl_glow_box_at(0.0f, 0.0f, 0.34f, 0.09f, 0.09f, 0.02f, 1.0f, 0.4f, 0.1f, 2.0f);
  fx_muzzle_mark(0.0f, 0.0f, 0.37f);
  mdl_pop();
}

// ---- kind 22 (and the head of the simple variant chassis) --------------------------------------

void draw_machine_22(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float* A = c->rgb[COLOUR_ACCENT];
  float p = pulse(unit);
  int32_t variant = data_unit_variant(unit);
  mdl_push();
  if (variant == 0) {
    // Three legs 120 degrees apart (2.094 radians), running from radius 0.08 at height 0.5 out to
    // radius 0.42 near the ground. They precede the translation and the sweep, so they stay
    // planted while the head turns and sinks.
    for (int32_t j = 0; j < 3; j++) {
      float a = 2.094f * (float)j + 0.5f;
      float sa = math_sin(a), ca = math_cos(a);
      beam(v3(0.08f * sa, 0.5f, 0.08f * ca), v3(0.42f * sa, 0.03f, 0.42f * ca), 0.045f, 0.0f, S, 4);
      mdl_box_at(0.42f * sa, 0.03f, 0.42f * ca, 0.08f, 0.03f, 0.08f, 0.025f, P, 4);
    }
    mdl_box_at(0.0f, 0.5f, 0.0f, 0.13f, 0.12f, 0.13f, 0.06f, S, 4);
    mdl_translate(0.0f, 0.82f - 0.4f * draw_machine_collapse, 0.0f);
  }
  // The idle sweep is a sine whose width comes from anim_idle_sweep. The phase from trunc_x lets
  // units at different places look in different directions.
  mdl_rotate_y(math_sin(trunc_x(unit) + 0.9f * game_time) * anim_idle_sweep(unit));
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.2f, 0.17f, 0.24f, 0.06f, P, 3);
  mdl_box_at(0.0f, 0.19f, -0.05f, 0.09f, 0.05f, 0.12f, 0.03f, S, 4);
  glow_box(0.0f, 0.2f, 0.085f, 0.05f, 0.025f, 0.01f, A, 5.0f);
  draw_machine_panels(0.2f, 0.17f, 0.24f, c, 0);
  // One mark serves both barrels and sits on the +X one. The muzzle block ends at 0.58 + 0.04 =
  // 0.62 and the mark at 0.63, and both move back by 0.1 * p, so the two formulas must change
  // together.
  fx_muzzle_mark(0.12f, 0.0f, 0.63f - 0.1f * p);
  int32_t blades = variant != 0 && holds_blade(unit);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    if (blades) {
      mdl_push();
      mdl_translate(0.2f * s, 0.0f, 0.0f);
      // The sine of pi times the swing timer is 0 at timer 0 and 1 and peaks at one half, so the
      // blade swings out by 1.5 radians and comes back without a jump. It is centred at z 0.32
      // with half length 0.32, which puts its rear end on the hinge.
      mdl_rotate_x(-1.5f * math_sin(MATH_PI * swing_timer(unit)));
      mdl_box_at(0.0f, 0.0f, 0.32f, 0.012f, 0.06f, 0.32f, 0.008f, A, 4);
      mdl_pop();
    } else {
      float z1 = 0.58f - 0.1f * p;
      beam(v3(0.12f * s, 0.0f, 0.2f), v3(0.12f * s, 0.0f, z1), 0.035f, 0.0f, BARREL_DARK, 4);
      mdl_box_at(0.12f * s, 0.0f, z1, 0.045f, 0.045f, 0.04f, 0.03f, MUZZLE_GREY, 4);
    }
    mdl_box_at(0.27f * s, -0.02f, -0.02f, 0.08f, 0.13f, 0.14f, 0.03f, S, 3);
  }
  mdl_pop();
}

// ---- kind 14 -----------------------------------------------------------------------------------

void draw_machine_14(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  mdl_push();
  float bob = 0.08f * math_sin(trunc_x(unit) + 1.6f * game_time);
  // As with kind 6, the collapse stills the bob and leaves the hover height of 1.35 alone. The
  // clamp keeps the factor from going below 0.
  mdl_translate(0.0f, 1.35f + bob * (1.0f - math_fmin(1.0f, draw_machine_collapse)), 0.0f);
  mdl_rotate_x(0.2f * unit->move_blend);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.26f, 0.16f, 0.26f, 0.15f, P, 4);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.34f, 0.03f, 0.34f, 0.03f, S, 4);
  mdl_glow_box_at(0.0f, -0.12f, 0.0f, 0.14f, 0.05f, 0.14f, 0.95f, 0.8f, 0.25f, 4.0f);
  mdl_glow_box_at(0.0f, 0.02f, 0.3f, 0.05f, 0.03f, 0.03f, 1.0f, 0.9f, 0.3f, 5.0f);
  draw_machine_panels(0.26f, 0.13f, 0.26f, c, 0);
  fx_muzzle_mark(0.0f, 0.02f, 0.34f);
  // Six tentacles at 60 degree steps, rooted at radius 0.22 under the body. The sine and cosine of
  // the direction are handed to tentacle_joint, so root and joints lie in the same direction
  // scheme.
  for (int32_t j = 0; j < 6; j++) {
    float a = (float)j * MATH_PI / 3.0f;
    float sa = math_sin(a), ca = math_cos(a);
    Vec3 prev = v3(0.22f * sa, -0.1f, 0.22f * ca);
    // prev carries the end of one piece into the next, which keeps the chain closed however the
    // joints move. The thickness falls from 0.025 through 0.02 to 0.015 at the tip.
    for (int32_t k = 0; k < 3; k++) {
      Vec3 joint = tentacle_joint(j, k, sa, ca);
      beam(prev, joint, 0.025f - 0.005f * (float)k, 0.0f, S, 4);
      prev = joint;
    }
  }
  mdl_pop();
}

// ---- kind 26 -----------------------------------------------------------------------------------

void draw_machine_26(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  float p = pulse(unit);
  mdl_push();
  draw_machine_legs_simple(6, 0.55f, 0.3f, 0.78f, 0.06f, unit, c);
  // The sway takes its phase from the unit's position, so machines side by side do not heave in
  // step. The legs are already drawn and take no part in it.
  mdl_translate(0.0f, 0.78f + 0.02f * math_sin(1.3f * game_time + unit->pos_x) - 0.4f * draw_machine_collapse, 0.0f);
  mdl_push();
  mdl_translate(0.0f, -0.16f, 0.0f);
  draw_machine_panels(0.5f, 0.06f, 0.42f, c, 1);
  mdl_pop();
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.5f, 0.2f, 0.42f, 0.055f, P, 4);
  mdl_box_at(0.0f, 0.19f, 0.0f, 0.4f, 0.06f, 0.34f, 0.05f, S, 4);
  // The launcher glow shows readiness: it pulses between 2.5 and 4.5 when the cooldown is 0, and
  // between about 0.6 and 1.1 while it runs.
  float ready = unit->cooldown == 0 ? 1.0f : 0.25f;
  for (int32_t j = 0; j < 6; j++) {
    mdl_push();
    // Steps of 60 degrees with a half step of offset, so two pods flank the front and leave the
    // middle to the gun. Turning first and then moving along local Z makes each pod face outward.
    mdl_rotate_y(1.047f * (float)j + 0.52f);
    mdl_translate(0.0f, 0.05f, 0.38f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.1f, 0.09f, 0.05f, 0.03f, S, 4);
    mdl_glow_box_at(0.0f, 0.0f, 0.05f, 0.07f, 0.06f, 0.01f, 1.0f, 0.62f, 0.1f,
                    (3.5f + math_sin(4.0f * game_time + (float)j)) * ready);
    mdl_pop();
  }
  mdl_box_at(0.0f, 0.26f, 0.0f, 0.14f, 0.08f, 0.14f, 0.03f, S, 4);
  beam(v3(0.0f, 0.3f, -0.05f), v3(0.0f, 0.8f, -0.12f), 0.015f, 0.0f, draw_joint_grey, 43);
  // The lamp repeats the end point of the mast beam above; if one is moved the other has to
  // follow.
  mdl_glow_box_at(0.0f, 0.8f, -0.12f, 0.035f, 0.035f, 0.035f, 1.0f, 0.62f, 0.1f, 4.0f + 2.0f * math_sin(5.0f * game_time));
  mdl_box_at(0.0f, -0.05f, 0.5f - 0.08f * p, 0.05f, 0.05f, 0.14f, 0.02f, S, 4);
  // The gun ends at 0.5 + 0.14 = 0.64, the mark is 0.01 ahead, and both carry the same recoil
  // term.
  fx_muzzle_mark(0.0f, -0.05f, 0.65f - 0.08f * p);
  mdl_pop();
}

// ---- kind 27 -----------------------------------------------------------------------------------

void draw_machine_27(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float coil[3] = {0.55f, 0.4f, 0.2f};
  const float shell[3] = {0.1f, 0.11f, 0.14f};
  const float arc[3] = {0.6f, 0.9f, 1.0f};
  float p = pulse(unit);
  mdl_push();
  draw_machine_legs_simple(3, 1.15f, 0.14f, 0.6f, 0.06f, unit, c);
  mdl_translate(0.0f, 1.3f - 0.4f * draw_machine_collapse, 0.0f);
  mdl_rotate_x(0.15f * unit->move_blend);
  draw_machine_panels(0.2f, 0.22f, 0.2f, c, 0);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.2f, 0.22f, 0.2f, 0.1f, P, 4);
  // The coil rings shrink from 0.2 to 0.125 as they climb from 0.28 to 0.64, ending just below the
  // ball, whose underside is at 0.70.
  for (int32_t j = 0; j < 4; j++) {
    float r = 0.2f - 0.025f * (float)j;
    mdl_box_at(0.0f, 0.28f + 0.12f * (float)j, 0.0f, r, 0.025f, r, 0.02f, coil, 4);
  }
  // The rounding equals the half extents, which turns the box into a ball.
  mdl_box_at(0.0f, 0.86f, 0.0f, 0.16f, 0.16f, 0.16f, 0.16f, shell, 4);
  mdl_glow_box_at(0.0f, 0.86f, 0.0f, 0.12f, 0.12f, 0.12f, 0.4f, 0.8f, 1.0f,
                  5.5f + 1.5f * math_sin(9.0f * game_time + unit->pos_x));
  // A beam has no glow argument and takes the global one. The old value is put back after the
  // loop, or the parts drawn next would light up as well.
  float saved_glow = mdl_glow;
  mdl_glow = 3.0f;
  for (int32_t j = 0; j < 3; j++) {
    // The arcs circle about a third of a turn apart. Their outer ends run 1 radian ahead of the
    // inner ones, and the heights swing at different rates, so the pattern flickers without random
    // numbers and without stored state.
    float th = 2.1f * (float)j + 7.0f * game_time, psi = 5.3f * game_time + (float)j;
    beam(v3(0.15f * math_cos(th), 0.86f + 0.1f * math_sin(psi), 0.15f * math_sin(th)),
         v3(0.27f * math_cos(th + 1.0f), 0.6f + 0.2f * math_sin(1.3f * psi), 0.27f * math_sin(th + 1.0f)), 0.008f,
         0.0f, arc, 5);
  }
  mdl_glow = saved_glow;
  mdl_box_at(0.0f, 0.1f, 0.22f, 0.12f, 0.08f, 0.06f, 0.04f, S, 4);
  mdl_glow_box_at(0.0f, 0.1f, 0.29f, 0.08f, 0.05f, 0.01f, 0.4f, 0.8f, 1.0f, 5.0f);
  mdl_box_at(0.0f, 0.02f, 0.36f - 0.1f * p, 0.03f, 0.03f, 0.18f, 0.02f, S, 4);
  fx_muzzle_mark(0.0f, 0.02f, 0.55f - 0.1f * p);
  mdl_pop();
}

// ---- kind 28 -----------------------------------------------------------------------------------

void draw_machine_28(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  float p = pulse(unit);
  int32_t ride = riding(unit);
  mdl_push();
  draw_machine_legs_simple(4, 0.6f, 0.18f, 0.62f, 0.05f, unit, c);
  mdl_translate(0.0f, 0.68f - 0.4f * draw_machine_collapse, 0.0f);
  mdl_rotate_x(0.06f * unit->move_blend);
  mdl_push();
  mdl_translate(0.0f, -0.07f, 0.0f);
  draw_machine_panels(0.24f, 0.08f, 0.42f, c, 0);
  mdl_pop();
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.24f, 0.11f, 0.42f, 0.06f, P, 14);
  mdl_box_at(0.0f, 0.14f, -0.2f, 0.17f, 0.06f, 0.16f, 0.03f, S, 14);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_box_at(0.29f * s, 0.03f, -0.3f, 0.015f, 0.1f, 0.13f, 0.006f, S, 4);
    mdl_box_at(0.2f * s, 0.2f, -0.32f, 0.012f, 0.012f, 0.012f, 0.006f, P, 4);
  }
  // The sensor block keeps its offset to itself, because the gun below starts again from the
  // body's frame.
  mdl_push();
  mdl_translate(0.0f, 0.2f, 0.2f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.11f, 0.09f, 0.14f, 0.05f, S, 4);
  mdl_box_at(0.0f, 0.11f, -0.02f, 0.03f, 0.025f, 0.1f, 0.015f, P, 14);
  mdl_box_at(0.0f, 0.02f, 0.15f, 0.09f, 0.09f, 0.045f, 0.07f, BARREL_DARK, 6);
  // The eye glows steadily at 2, and while riding it pulses between 5 and 9.
  mdl_glow_box_at(0.0f, 0.02f, 0.2f, 0.06f, 0.06f, 0.012f, 1.0f, 0.12f, 0.08f,
                  ride ? 2.0f + 5.0f + 2.0f * math_sin(9.0f * game_time) : 2.0f);
  for (int32_t i = 0; i < 2; i++) mdl_box_at(i == 0 ? -0.13f : 0.13f, 0.02f, 0.05f, 0.02f, 0.06f, 0.07f, 0.01f, P, 4);
  mdl_pop();
  // From here to the closing pop everything belongs to the gun, so this one translation carries
  // the recoil of 0.12 * p for the barrel, its rings and the muzzle mark alike.
  mdl_translate(0.0f, 0.05f, 0.4f - 0.12f * p);
  mdl_box_at(0.0f, 0.0f, 0.02f, 0.06f, 0.06f, 0.1f, 0.02f, P, 14);
  mdl_box_at(0.0f, 0.0f, 0.42f, 0.028f, 0.028f, 0.38f, 0.014f, BARREL_DARK, 4);
  mdl_box_at(0.0f, 0.0f, 0.82f, 0.05f, 0.05f, 0.05f, 0.015f, S, 4);
  mdl_box_at(0.0f, 0.0f, 0.2f, 0.036f, 0.036f, 0.012f, 0.006f, S, 4);
  mdl_box_at(0.0f, 0.0f, 0.4f, 0.036f, 0.036f, 0.012f, 0.006f, S, 4);
  // The black plate reaches 0.883, a little past the muzzle block's end at 0.87, and so reads as
  // an open bore.
  mdl_box_at(0.0f, 0.0f, 0.875f, 0.028f, 0.028f, 0.008f, 0.004f, draw_vent_black, 6);
  fx_muzzle_mark(0.0f, 0.0f, 0.89f);
  mdl_pop();
}

// ---- kind 29 -----------------------------------------------------------------------------------

void draw_machine_29(const Unit* unit) {
  const SoldierColours* c = kind_colours(unit);
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float grille[3] = {0.32f, 0.33f, 0.34f};
  const float dome[3] = {0.13f, 0.12f, 0.11f};
  float p = pulse(unit);
  // Elevation of the gun in radians: 0.85 (about 49 degrees) when carried, else 0.5 (about 29
  // degrees).
  float e = carried(unit) ? 0.85f : 0.5f;
  mdl_push();
  // The collapse is applied before anything is drawn, so here the running gear sinks by 0.3
  // together with the hull, unlike the legged kinds.
  mdl_translate(0.0f, -0.3f * draw_machine_collapse, 0.0f);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_push();
    mdl_translate(0.36f * s, 0.19f, 0.0f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.12f, 0.16f, 0.5f, 0.12f, BARREL_DARK, 4);
    // Five wheels at z -0.36 to 0.36 in steps of 0.18. The shift of 0.02 * s pushes them outward
    // past the side of the housing on both sides.
    for (int32_t w = 0; w < 5; w++)
      mdl_box_at(0.02f * s, -0.03f, 0.18f * (float)w - 0.36f, 0.12f, 0.07f, 0.07f, 0.065f, S, 4);
    mdl_box_at(0.0f, 0.16f, 0.0f, 0.135f, 0.025f, 0.5f, 0.01f, P, 14);
    mdl_pop();
    // A strut runs from the hull down to a ground plate behind. The plate's top is at 0.07 + 0.05
    // = 0.12, the height at which the strut ends.
    beam(v3(0.22f * s, 0.43f, -0.24f), v3(0.58f * s, 0.12f, -0.53f), 0.055f, 0.0f, S, 4);
    mdl_box_at(0.58f * s, 0.07f, -0.53f, 0.16f, 0.05f, 0.18f, 0.03f, P, 14);
  }
  mdl_translate(0.0f, 0.5f, 0.0f);
  draw_machine_panels(0.3f, 0.13f, 0.4f, c, 1);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.3f, 0.14f, 0.4f, 0.07f, P, 14);
  mdl_box_at(0.0f, 0.2f, -0.27f, 0.21f, 0.08f, 0.11f, 0.03f, S, 3);
  for (int32_t i = -1; i <= 1; i++)
    mdl_box_at(0.12f * (float)i, 0.29f, -0.27f, 0.045f, 0.02f, 0.09f, 0.01f, grille, 4);
  mdl_glow_box_at(0.0f, 0.02f, 0.41f, 0.14f, 0.025f, 0.01f, 1.0f, 0.45f, 0.1f, 4.0f);
  mdl_translate(0.0f, 0.2f, 0.06f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.19f, 0.07f, 0.19f, 0.17f, dome, 4);
  // The gun hangs on a chain of steps without pushes: up to the pivot, pitch, then the recoil
  // slide. At p = 1 the slide goes from 0.12 to -0.03 along the barrel and the pitch changes by
  // 0.1. Parts added after the slide recoil, parts added before it do not.
  mdl_translate(0.0f, 0.08f, 0.0f);
  mdl_rotate_x(0.1f * p - e);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.12f, 0.1f, 0.16f, 0.06f, P, 14);
  mdl_translate(0.0f, 0.0f, 0.12f - 0.15f * p);
  mdl_box_at(0.0f, 0.0f, 0.42f, 0.075f, 0.075f, 0.48f, 0.03f, S, 4);
  mdl_box_at(0.0f, 0.0f, 0.93f, 0.1f, 0.1f, 0.06f, 0.03f, P, 4);
  mdl_box_at(0.0f, 0.0f, 0.995f, 0.064f, 0.064f, 0.008f, 0.004f, draw_vent_black, 6);
  for (int32_t i = 0; i < 2; i++) {
    float x = i == 0 ? -0.1f : 0.1f;
    cyl(v3(x, -0.07f, -0.05f), v3(x, -0.07f, 0.5f), 0.028f, P, 4);
  }
  fx_muzzle_mark(0.0f, 0.0f, 1.0f);
  mdl_pop();
}

// ---- attachments of the humanoid machines ------------------------------------------------------

void draw_riot_shield(const SoldierColours* colours) {
  const float* P = colours->rgb[COLOUR_PRIMARY];
  const float* S = colours->rgb[COLOUR_SECONDARY];
  mdl_push();
  mdl_translate(0.16f, 0.95f, 0.46f);
  mdl_rotate_y(0.12f);
  mdl_shape_at(68, 0.0f, 0.0f, 0.0f, 0.37f, 0.52f, 0.06f, P, 4);
  mdl_shape_at(68, 0.0f, -0.06f, 0.035f, 0.25f, 0.3f, 0.045f, S, 4);
  mdl_box_at(0.0f, 0.33f, 0.055f, 0.17f, 0.034f, 0.02f, 0.01f, draw_vent_black, 8);
  mdl_box_at(0.0f, 0.375f, 0.06f, 0.2f, 0.012f, 0.022f, 0.005f, draw_joint_grey, 43);
  for (int32_t i = 0; i < 2; i++)
    mdl_glow_box_at(i == 0 ? -0.2f : 0.2f, -0.06f, 0.05f, 0.008f, 0.2f, 0.006f, 0.4f, 0.75f, 1.0f, 2.6f);
  // Four bolts at heights 0.18 and -0.3, which is 0.24 above and below the inner plate's centre at
  // -0.06.
  for (int32_t i = 0; i < 2; i++) {
    float x = i == 0 ? -0.16f : 0.16f;
    seg(x, 0.18f, 0.075f, AXIS_Z, 0.022f, 0.01f, draw_joint_grey, 43);
    seg(x, -0.3f, 0.07f, AXIS_Z, 0.022f, 0.01f, draw_joint_grey, 43);
  }
  seg(0.0f, -0.04f, 0.09f, AXIS_Z, 0.07f, 0.016f, P, 4);
  mdl_glow_box_at(0.0f, -0.04f, 0.105f, 0.03f, 0.03f, 0.006f, 0.4f, 0.75f, 1.0f, 2.6f);
  mdl_pop();
}

// Both cannons are mirrored by s and drawn in the matrix the caller has set, with heights measured
// from its origin.
void draw_shoulder_cannons(const SoldierColours* colours) {
  const float* P = colours->rgb[COLOUR_PRIMARY];
  const float* S = colours->rgb[COLOUR_SECONDARY];
  const float tip[3] = {0.55f, 0.04f, 0.03f};
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_push();
    mdl_translate(0.62f * s, 2.2f, -0.1f);
    mdl_rotate_x(-0.55f);
    // The barrel runs forward from the breech to the muzzle ring.
    cyl(v3(0.0f, 0.0f, -0.3f), v3(0.0f, 0.0f, 0.6f), 0.14f, S, 4);
    seg(0.0f, 0.0f, -0.28f, AXIS_Z, 0.165f, 0.06f, draw_machine_black, 43);
    seg(0.0f, 0.0f, 0.18f, AXIS_Z, 0.16f, 0.045f, P, 4);
    seg(0.0f, 0.0f, 0.6f, AXIS_Z, 0.175f, 0.06f, P, 4);
    cyl(v3(0.0f, 0.0f, 0.6f), v3(0.0f, 0.0f, 0.66f), 0.115f, draw_vent_black, 6);
    // The tip is centred at 0.645 with half length 0.06, so it reaches 0.705 and pokes out of the
    // bore, which ends at 0.66.
    mdl_ellipsoid_at(0.0f, 0.0f, 0.645f, 0.075f, 0.075f, 0.06f, tip, 4);
    // The strut is drawn after the pop because its ends are given in the untilted frame. Its outer
    // end repeats the cannon's pivot (0.62 * s, 2.2, -0.1), so the two must be moved together.
    mdl_pop();
    beam(v3(0.4f * s, 2.02f, -0.22f), v3(0.62f * s, 2.2f, -0.1f), 0.06f, 0.0f, draw_machine_black, 43);
  }
}
