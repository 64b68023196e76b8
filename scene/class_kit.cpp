// The default kit of each soldier class, worn when no outfit is chosen: packs, pouches, plates,
// straps, radios and the like around the torso, in the chest frame, so that the classes can be
// told apart at a glance. A few parts swing with the gait or glow.
#include <cstdint>
#include <initializer_list>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/soldier.h"

namespace {

// Draws a soldier's torso equipment as immediate draw calls: one switch on the unit's kind picks a
// block of hard-coded parts, and nothing is kept between calls. Positions are relative to whatever
// mdl_matrix holds, so the chest frame must be entered first; x runs left to right, y up, and z is
// positive at the chest and negative at the back. Colours mix the figure's own set with the fixed
// ones here. Code that moves mdl_matrix must put it back, since later parts rely on it.
const float DARK[3] = {0.015f, 0.015f, 0.018f};
const float BRASS[3] = {0.7f, 0.45f, 0.08f};
const float RED[3] = {0.55f, 0.04f, 0.03f};
const float LEATHER[3] = {0.42f, 0.32f, 0.18f};
const float GUNMETAL[3] = {0.3f, 0.31f, 0.33f};

Vec3 v3(float x, float y, float z) { return vec3_make(x, y, z); }
// Takes b by value so that callers can pass a temporary point, although mdl_beam wants its
// address.
void beam(Vec3 a, Vec3 b, float w, const float* c, int32_t m) { mdl_beam(a, &b, w, 0.0f, c, m); }
void box(float x, float y, float z, float hx, float hy, float hz, const float* c, int32_t m, float r = 0.01f) {
  mdl_box_at(x, y, z, hx, hy, hz, r, c, m);
}

}  // namespace

// Builds a pack from a body, lid, outer pocket, two side pockets and two straps, each sized as a
// fraction of w, h and d, so one call scales the whole pack. y and z place its centre in the
// current frame.
void draw_kit_pack(float y, float z, float w, float h, float d, const float* colour, const float* trim,
                   int32_t material) {
  Mat34 saved = mdl_matrix;
  mdl_translate(0.0f, y, z);
  // The half turn makes local +z point away from the wearer's back, so the pocket at +0.95 d faces
  // outward and the straps at -d lie against the body. For the radio set, the straps land at z =
  // -0.18 + 0.07 = -0.11. The turn also swaps left and right, which doesn't show because the pack
  // is symmetric.
  mdl_rotate_y(MATH_PI);
  mdl_shape_at(70, 0.0f, 0.0f, 0.0f, 0.92f * w, h, d, colour, material);
  mdl_shape_at(70, 0.0f, 0.8f * h, 0.1f * d, 0.9f * w, 0.25f * h, 1.05f * d, trim, material);
  mdl_shape_at(70, 0.0f, -0.25f * h, 0.95f * d, 0.8f * w, 0.45f * h, 0.3f * d, trim, material);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_shape_at(70, s * 0.95f * w, -0.1f * h, 0.0f, 0.2f * w, 0.48f * h, 0.6f * d, trim, material);
    mdl_shape_at(70, s * 0.42f * w, 0.0f, -1.0f * d, 0.07f * w, 0.3f * h, 0.006f, DARK, 6);
  }
  mdl_matrix = saved;
}

// Both pointers must be valid, as they are read without a test. The colours are used in place, not
// copied.
void draw_class_kit(const Unit* unit, const SoldierColours* colours, float build) {
  const float* P = colours->rgb[COLOUR_PRIMARY];
  const float* S = colours->rgb[COLOUR_SECONDARY];
  const float* A = colours->rgb[COLOUR_ACCENT];
  float t = game_time;
  switch (unit->kind) {
    case 25:  // the radio set
      draw_kit_pack(0.015f, -0.18f, 0.12f, 0.16f, 0.07f, P, S, 4);
      beam(v3(0.11f, 0.48f, -0.23f), v3(0.08f, 0.1f, -0.18f), 0.008f, DARK, 4);
      box(-0.1f, 0.07f, 0.122f, 0.037f, 0.055f, 0.023f, S, 4);
      // Centred just beyond the box's front face (0.122 + 0.023 = 0.145), so the lit panel isn't
      // buried in it.
      mdl_glow_box_at(-0.1f, 0.083f, 0.148f, 0.023f, 0.018f, 0.004f, 0.2f, 0.8f, 0.6f, 1.0f);
      break;
    case 20: {
      for (int32_t i = 0; i < 2; i++) {
        float s = i == 0 ? -1.0f : 1.0f;
        beam(v3(-0.1f * s, -0.17f, 0.14f), v3(0.16f * s, 0.18f, 0.11f), 0.024f, BRASS, 4);
      }
      box(0.0f, -0.15f, 0.12f, 0.19f, 0.04f, 0.06f, LEATHER, 6);
      for (float x : {-0.15f, -0.05f, 0.05f}) box(x, -0.15f, 0.17f, 0.035f, 0.06f, 0.035f, LEATHER, 6);
      beam(v3(0.17f, -0.15f, 0.05f), v3(0.19f, -0.3f, 0.04f), 0.02f, GUNMETAL, 4);
      draw_kit_pack(0.02f, -0.21f, 0.15f, 0.18f, 0.08f, BRASS, LEATHER, 4);
      // pos_x shifts the phase, so soldiers standing at different x don't bob in step. The sine
      // spans -1 to 1, which moves the tip's y between 0.30 and 0.54.
      float s = math_sin(1.4f * t + unit->pos_x);  // the rod's tip bobs
      // Both rod sections use this one point, so the joint stays closed while it sways.
      Vec3 mid = v3(0.34f, 0.48f, -0.3f + 0.036f * s);
      beam(v3(0.12f, 0.2f, -0.24f), mid, 0.032f, GUNMETAL, 4);
      beam(mid, v3(0.38f, 0.42f + 0.12f * s, 0.02f), 0.026f, GUNMETAL, 4);
      break;
    }
    case 19: {
      draw_armor_plate(0.0f, 0.02f, 0.13f, 0.135f, 0.14f, 0.03f, 0.0f, P, 4);
      box(0.03f, 0.02f, 0.165f, 0.085f, 0.065f, 0.018f, LEATHER, 4);
      mdl_glow_box_at(0.03f, 0.025f, 0.185f, 0.065f, 0.045f, 0.004f, A[0] * 0.6f, A[1] * 0.6f, A[2] * 0.6f, 1.2f);
      box(-0.19f, -0.08f, 0.05f, 0.035f, 0.06f, 0.05f, S, 4);
      draw_kit_pack(0.02f, -0.2f, 0.145f, 0.19f, 0.085f, P, S, 4);
      // The box, its lamp and the two aerials vanish once the charges are spent; in BASE they show
      // whatever the count.
      if (unit->charges > 0 || game_state == BASE) {
        box(0.0f, 0.28f, -0.22f, 0.06f, 0.05f, 0.05f, S, 4);
        mdl_glow_box_at(0.0f, 0.3f, -0.16f, 0.025f, 0.025f, 0.008f, A[0], A[1], A[2], 4.0f);
        for (int32_t i = 0; i < 2; i++) {
          float s = i == 0 ? -1.0f : 1.0f;
          beam(v3(0.04f * s, 0.3f, -0.24f), v3(0.2f * s, 0.62f, -0.3f), 0.007f, LEATHER, 4);
          mdl_glow_box_at(0.075f * s, -0.07f, -0.24f, 0.015f, 0.02f, 0.006f, A[0], A[1], A[2], 2.0f);
        }
      }
      break;
    }
    case 18:
      box(0.0f, 0.02f, 0.142f, 0.175f, 0.15f, 0.04f, P, 4, 0.03f);
      mdl_ellipsoid_at(0.0f, 0.09f, -0.015f, 0.19f, 0.05f, 0.13f, S, 6);
      for (float x : {-0.14f, -0.07f, 0.0f, 0.07f, 0.14f}) {
        box(x, -0.09f, 0.185f, 0.03f, 0.04f, 0.03f, GUNMETAL, 4);
        box(x, -0.04f, 0.185f, 0.008f, 0.012f, 0.008f, RED, 4, 0.004f);
      }
      {
        // The launcher tube across the back, low left to high right.
        static const float radius[4] = {0.078f, 0.068f, 0.09f, 0.06f};
        Vec3 a = v3(-0.2f, -0.22f, -0.2f), b = v3(0.205f, 0.54f, -0.22f);
        // Four sections laid end to end, each starting where the last one stopped: k = 2 covers
        // 0.5 to 0.75 of the way from a to b. Each keeps one radius along its length, so the tube
        // changes width in steps. The 0.25 and the radius table must change together with the
        // section count.
        for (int32_t k = 0; k < 4; k++) {
          Vec3 p0 = vec3_lerp(a, &b, 0.25f * (float)k), p1 = vec3_lerp(a, &b, 0.25f * (float)(k + 1));
          mdl_beam_shaped(75, p0, &p1, radius[k], radius[k], 0.0f, GUNMETAL, 4);
        }
      }
      box(0.02f, 0.05f, -0.2f, 0.13f, 0.13f, 0.05f, S, 4);
      for (int32_t k = 0; k < 3; k++) box(-0.1f + 0.1f * (float)k, 0.05f, -0.255f, 0.015f, 0.14f, 0.006f, BRASS, 6);
      break;
    case 3:  // the medic
      box(0.0f, 0.02f, 0.13f, 0.15f, 0.145f, 0.035f, P, 4, 0.03f);
      mdl_glow_cross_at(0.09f, 0.09f, 0.168f, 0.035f, 1.0f, 0.185f, 0.06f);
      box(-0.08f, -0.06f, 0.165f, 0.04f, 0.045f, 0.03f, RED, 6);
      box(0.185f, -0.07f, 0.09f, 0.03f, 0.06f, 0.05f, S, 4);
      draw_kit_pack(0.0f, -0.22f, 0.14f, 0.19f, 0.085f, P, S, 4);
      // Placed by hand to clear the pack's outer pocket, whose face is at -0.22 - 0.95 * 0.085 -
      // 0.3 * 0.085, about -0.326. Moving or resizing the pack means moving this cross too.
      mdl_glow_cross_at(0.0f, -0.052f, -0.327f, 0.09f, 1.0f, 0.185f, 0.06f);
      for (int32_t i = 0; i < 2; i++) {
        float s = i == 0 ? -1.0f : 1.0f;
        beam(v3(0.028f * s, -0.15f, -0.2f), v3(0.028f * s, 0.15f, -0.2f), 0.05f, GUNMETAL, 4);
        mdl_glow_box_at(0.028f * s, 0.0f, -0.2f, 0.054f, 0.05f, 0.054f, 0.2f, 1.0f, 0.5f, 1.4f);
        beam(v3(0.028f * s, 0.15f, -0.2f), v3(0.15f * s, 0.2f, -0.05f), 0.01f, LEATHER, 6);
      }
      break;
    case 2: {
      box(0.0f, 0.02f, 0.135f, 0.15f, 0.14f, 0.035f, P, 4, 0.03f);
      beam(v3(0.17f, -0.17f, 0.14f), v3(-0.17f, 0.17f, 0.12f), 0.024f, LEATHER, 6);
      for (int32_t k = 0; k < 3; k++) {
        // Spaces the pouches at a quarter, half and three quarters of the strap: k = 0 gives x
        // 0.085, y -0.085, and k = 1 gives the centre.
        float f = 0.25f + 0.25f * (float)k;
        box(0.17f - 0.34f * f, -0.17f + 0.34f * f, 0.155f, 0.025f, 0.03f, 0.02f, DARK, 6);
      }
      // A slow sway of up to 0.08 either way goes on even at rest; walking adds a steady offset on
      // top. With a walk amount of 1 the angle runs from 0.27 to 0.43.
      float angle = 0.08f * math_sin(1.6f * t) + 0.35f * anim_walk_amount(unit);
      draw_hanging_flap(0.028f, -0.075f, 0.25f, 0.47f, angle, S, 6);
      break;
    }
    case 1:
      mdl_ellipsoid_at(0.0f, 0.02f, 0.128f, 0.165f, 0.15f, 0.04f, P, 6);
      mdl_ellipsoid_at(0.0f, 0.185f, -0.02f, 0.19f, 0.05f, 0.13f, S, 6);
      for (float x : {-0.127f, -0.042f, 0.043f, 0.128f}) box(x, -0.09f, 0.17f, 0.036f, 0.06f, 0.03f, DARK, 6);
      {
        Mat34 saved = mdl_matrix;
        // Moving before turning makes the patch tilt about its own centre; the other order would
        // swing it around the chest's origin.
        mdl_translate(-0.08f, 0.08f, 0.17f);
        mdl_rotate_z(0.3f);
        box(0.0f, 0.0f, 0.0f, 0.035f, 0.045f, 0.008f, LEATHER, 6, 0.004f);
        // Needed before the pack below, which would otherwise inherit the patch's offset and tilt.
        mdl_matrix = saved;
      }
      draw_kit_pack(0.0f, -0.2f, 0.14f, 0.19f, 0.085f, P, S, 4);
      beam(v3(-0.17f, 0.028f, -0.2f), v3(0.17f, 0.028f, -0.2f), 0.05f, LEATHER, 6);
      beam(v3(0.15f, 0.62f, -0.28f), v3(0.12f, 0.15f, -0.22f), 0.008f, DARK, 4);
      // Shares the aerial's upper end point, so the two must be moved together.
      mdl_glow_box_at(0.15f, 0.62f, -0.28f, 0.012f, 0.012f, 0.012f, A[0], A[1], A[2], 3.0f);
      break;
    case 0:
      draw_armor_plate(0.0f, 0.03f, 0.145f, 0.16f, 0.13f, 0.038f, 0.0f, P, 4);
      mdl_ellipsoid_at(0.0f, 0.012f, -0.015f, 0.15f, 0.038f, 0.11f, S, 6);
      draw_armor_plate(0.0f, -0.15f, 0.112f, 0.135f, 0.06f, 0.036f, 0.0f, P, 4);
      mdl_glow_box_at(0.0f, 0.15f, 0.187f, 0.08f, 0.008f, 0.004f, A[0], A[1], A[2], 1.2f);
      beam(v3(0.13f, 0.13f, 0.012f), v3(-0.17f, -0.11f, 0.155f), 0.02f, DARK, 6);
      for (int32_t k = 0; k < 5; k++) {
        // Steps the red pieces up and to the right, from (-0.15, -0.03) at k = 0 to (0.09, 0.15)
        // at k = 4, roughly parallel to the strap and above it.
        float x = -0.15f + 0.06f * (float)k, y = -0.03f + 0.045f * (float)k;
        beam(v3(x, y, 0.185f), v3(x + 0.01f, y + 0.035f, 0.185f), 0.016f, RED, 4);
      }
      for (int32_t i = 0; i < 2; i++) {
        float s = i == 0 ? -1.0f : 1.0f;
        // The pair leans inward, 0.15 from the middle at the bottom and 0.02 at the top; the
        // orange glow sits just under each lower end.
        beam(v3(0.15f * s, -0.16f, -0.22f), v3(0.02f * s, 0.14f, -0.2f), 0.054f, GUNMETAL, 4);
        mdl_glow_box_at(0.15f * s, -0.215f, -0.22f, 0.035f, 0.01f, 0.035f, 1.0f, 0.55f, 0.15f, 2.5f);
      }
      box(0.0f, 0.17f, -0.2f, 0.08f, 0.05f, 0.04f, S, 4);
      break;
    // Kinds without a case get no kit at all.
    default:
      break;
  }
  (void)build;
}
