// The nine soldier outfits worn over the torso when the look bits choose one (armour, webbing,
// cape, powered harness, spiked harness, energy core, fringed cloak, ornate armour, leather
// coat), and the hanging cloth of capes and flaps. Drawn in the chest frame; widths across the
// body scale with the body width.
#include <cstdint>
#include <initializer_list>

#include "app/update.h"
#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/soldier.h"

namespace {

const float LEATHER[3] = {0.3f, 0.21f, 0.13f};
const float BRASS[3] = {0.7f, 0.45f, 0.08f};
const float BLACK[3] = {0.015f, 0.015f, 0.018f};
const float STEEL[3] = {0.3f, 0.31f, 0.33f};
const float KHAKI[3] = {0.42f, 0.32f, 0.18f};

void outfits_box(float x, float y, float z, float hx, float hy, float hz, const float* c, int32_t m = 4, float r = 0.02f) {
  mdl_box_at(x, y, z, hx, hy, hz, r, c, m);
}
// The shape comes before the material here, so a beam in another material has to spell out the
// shape too, as the hoses with 0.0f, 6 do.
void beam(Vec3 a, Vec3 b, float w, const float* c, float shape = 0.0f, int32_t m = 4) {
  mdl_beam(a, &b, w, shape, c, m);
}
void glow(float x, float y, float z, float hx, float hy, float hz, const float* c, float g) {
  mdl_glow_box_at(x, y, z, hx, hy, hz, c[0], c[1], c[2], g);
}
Vec3 v3(float x, float y, float z) { return vec3_make(x, y, z); }

}  // namespace

// y and z place the hinge, and the frame turns there before the cloth is drawn, so the cape swings
// from its top edge. The sizes are halves: a length of 0.56 puts the centre 0.47 below the hinge,
// the top 0.09 above it and the hem 1.03 below.
void draw_cape(float y, float z, float half_width, float length, float tilt, const float* colour, int32_t material) {
  Mat34 saved = mdl_matrix;
  mdl_translate(0.0f, y, z);
  mdl_rotate_x(anim_fall_blend(tilt));  // laid flat as the body falls
  mdl_shape_at(71, 0.0f, -0.84f * length, -0.06f, half_width, length, 0.4f * half_width, colour, material);
  mdl_matrix = saved;
}

void draw_hanging_flap(float y, float z, float width, float length, float angle, const float* colour,
                       int32_t material) {
  // The cape's sizes are halves: it spans 2 x length below a point just above its hinge.
  draw_cape(y, z, 0.5f * width, 0.5f * length, angle, colour, material);
}

// Positions and widths multiplied by w follow the body's width; the plain numbers keep their size
// on any build. A number without a case, 0 included, draws nothing. Each case that moves the frame
// restores the saved matrix before the next part, because all offsets are measured from the chest.
void draw_outfit(int32_t outfit, const Unit* unit, const SoldierColours* colours, float w) {
  const float* A = colours->rgb[COLOUR_PRIMARY];
  const float* B = colours->rgb[COLOUR_SECONDARY];
  const float* G = colours->rgb[COLOUR_ACCENT];
  float t = game_time;
  // The walk values feed the cape's tilt and the tabard's swing; the other outfits ignore them.
  float m = anim_walk_amount(unit), s = anim_walk_swing(unit);
  switch (outfit) {
    case 1:  // armour
      draw_armor_plate(0.0f, 0.05f, 0.16f, 0.185f * w, 0.125f, 0.04f, 0.035f, A, 4);
      outfits_box(0.0f, -0.1f, 0.14f, 0.16f * w, 0.04f, 0.05f, B);
      outfits_box(0.0f, -0.18f, 0.125f, 0.145f * w, 0.04f, 0.05f, A);
      outfits_box(0.0f, 0.2f, 0.02f, 0.2f * w, 0.05f, 0.17f, B);
      draw_armor_plate(0.0f, 0.02f, -0.18f, 0.18f * w, 0.19f, 0.06f, 0.02f, A, 4);
      outfits_box(0.0f, 0.02f, -0.245f, 0.05f, 0.16f, 0.02f, B);
      // x is the side, -1 or 1. Multiplying both the offset and the tilt by it makes the second
      // shoulder a mirror image of the first.
      for (float x : {-1.0f, 1.0f}) {
        Mat34 saved = mdl_matrix;
        mdl_translate(0.27f * x * w, 0.2f, 0.0f);
        mdl_rotate_z(-0.3f * x);
        mdl_translate(0.0f, -0.012f, 0.0f);
        // The shape is shared state, so it is set for this one box and put back at once; otherwise
        // 69 would stay in force for later drawing.
        float saved_shape = mdl_shape;
        mdl_shape = 69.0f;
        mdl_box(0.11f, 0.105f, 0.14f, 0.05f, A[0], A[1], A[2], 4);
        mdl_shape = saved_shape;
        outfits_box(0.0f, 0.06f, 0.0f, 0.085f, 0.02f, 0.11f, B);
        mdl_matrix = saved;
        // This light is placed after the matrix is restored, so it sits on the chest and not on
        // the tilted shoulder piece.
        glow(0.1f * x, 0.1f, 0.202f, 0.03f, 0.008f, 0.004f, G, 2.5f);
      }
      break;
    case 2:  // webbing
      draw_armor_plate(0.0f, 0.02f, 0.135f, 0.165f * w, 0.15f, 0.03f, 0.02f, KHAKI, 6);
      // Four pouches at x = -0.12, -0.04, 0.04 and 0.12 in alternating colours. Each black flap is
      // 0.002 larger than its pouch in x and z, so its edges show.
      for (int32_t i = 0; i < 4; i++) {
        float x = 0.08f * (float)i - 0.12f;
        outfits_box(x, -0.1f, 0.175f, 0.034f, 0.06f, 0.03f, (i & 1) ? B : KHAKI, 6, 0.01f);
        outfits_box(x, -0.045f, 0.18f, 0.036f, 0.01f, 0.032f, BLACK, 6, 0.004f);
      }
      for (int32_t i = 0; i < 3; i++) outfits_box(0.1f * (float)i - 0.1f, 0.06f, 0.17f, 0.036f, 0.045f, 0.025f, B, 6, 0.01f);
      outfits_box(0.14f, 0.13f, 0.13f, 0.03f, 0.06f, 0.025f, BLACK, 4, 0.01f);
      // The beam starts at y = 0.18, just inside the box whose top is at 0.19, so no gap opens
      // between them.
      beam(v3(0.15f, 0.18f, 0.12f), v3(0.16f, 0.36f, 0.1f), 0.007f, BLACK);
      // This lamp has a fixed green, unlike the lights in the accent colour, so it looks the same
      // for every colour set.
      mdl_glow_box_at(0.14f, 0.14f, 0.157f, 0.008f, 0.008f, 0.003f, 0.2f, 1.0f, 0.3f, 4.0f);
      outfits_box(0.0f, 0.0f, -0.2f, 0.16f, 0.17f, 0.08f, KHAKI, 6, 0.04f);
      beam(v3(-0.18f, 0.19f, -0.2f), v3(0.18f, 0.19f, -0.2f), 0.06f, A);
      beam(v3(-0.18f, -0.17f, -0.2f), v3(0.18f, -0.17f, -0.2f), 0.05f, B);
      break;
    case 3:  // cape
      draw_armor_plate(0.0f, 0.03f, 0.135f, 0.15f * w, 0.13f, 0.03f, 0.02f, B, 4);
      outfits_box(0.0f, 0.19f, 0.0f, 0.2f * w, 0.04f, 0.155f, A, 6);
      outfits_box(0.1f, 0.16f, 0.15f, 0.032f, 0.032f, 0.015f, BRASS, 4, 0.01f);
      glow(0.1f, 0.16f, 0.166f, 0.014f, 0.014f, 0.004f, G, 3.0f);
      // The tilt adds a base of 0.1, a slow sway of 0.03 either way, and a lift from walking.
      // Standing still it stays between 0.07 and 0.13. The absolute value of the swing makes both
      // half strides push the cape the same way.
      draw_cape(0.2f, -0.08f, 0.27f * w, 0.56f, 0.1f + 0.03f * math_sin(1.5f * t) + 0.3f * m + 0.1f * math_fabs(s), A,
                6);
      break;
    case 4:  // powered harness
      draw_armor_plate(0.0f, 0.02f, 0.135f, 0.13f * w, 0.12f, 0.028f, 0.02f, B, 4);
      outfits_box(0.0f, 0.06f, -0.19f, 0.1f, 0.16f, 0.05f, STEEL);
      // The lights sit in the gaps between the spine blocks: the first block ends at y = 0.15 and
      // the next begins at 0.125, with the light from 0.132 to 0.148. A change to the step of
      // 0.085 has to be made in both lines.
      for (int32_t i = 0; i < 5; i++) {
        outfits_box(0.0f, 0.18f - 0.085f * (float)i, -0.245f, 0.045f, 0.03f, 0.025f, A, 4, 0.01f);
        glow(0.0f, 0.14f - 0.085f * (float)i, -0.262f, 0.014f, 0.008f, 0.004f, G, 3.5f);
      }
      for (float x : {-1.0f, 1.0f}) {
        // The frame of each arm is a chain of points from the back over the shoulder and elbow to
        // the wrist. p0 is fixed on the back pack while the others scale with w, so the first beam
        // stretches on a wider body.
        Vec3 p0 = v3(0.13f * x, 0.17f, -0.2f), p1 = v3(0.31f * x * w, 0.17f, -0.1f);
        Vec3 p2 = v3(0.3f * x * w, -0.16f, -0.08f), p3 = v3(0.27f * x * w, -0.5f, -0.02f);
        beam(p0, p1, 0.03f, STEEL);
        beam(p1, p2, 0.024f, A);
        beam(p2, p3, 0.026f, STEEL);
        outfits_box(p1.x, p1.y, p1.z, 0.045f, 0.045f, 0.045f, BRASS, 4, 0.04f);
        outfits_box(p2.x, p2.y, p2.z, 0.048f, 0.048f, 0.048f, BRASS, 4, 0.04f);
        // The 0.05 is added outside the scaling, so the light stays on the outer face of the joint
        // block, whose half width is 0.048, at any body width.
        glow(0.05f * x + 0.3f * x * w, -0.16f, -0.08f, 0.006f, 0.018f, 0.018f, G, 4.0f);
        beam(v3(0.1f * x, -0.12f, -0.19f), p2, 0.018f, BLACK, 0.0f, 6);
      }
      break;
    case 5:  // spiked harness
      draw_armor_plate(0.0f, 0.04f, 0.15f, 0.17f * w, 0.12f, 0.035f, 0.02f, A, 4);
      outfits_box(0.0f, -0.13f, 0.125f, 0.15f * w, 0.06f, 0.045f, B);
      for (int32_t i = 0; i < 5; i++) {
        // d is 0.08, 0.04, 0, 0.04, 0.08 across the row, so the middle spike stands highest and
        // the row forms an arch.
        float x = 0.06f * (float)i - 0.12f, d = 0.04f * math_fabs((float)i - 2.0f);
        beam(v3(x, 0.1f - d, 0.18f), v3(x, 0.13f - d, 0.27f), 0.014f, STEEL, 0.8f);
      }
      draw_armor_plate(0.0f, 0.02f, -0.17f, 0.16f * w, 0.17f, 0.045f, 0.02f, B, 4);
      for (int32_t i = 0; i < 4; i++)
        beam(v3(0.0f, 0.17f - 0.1f * (float)i, -0.2f), v3(0.0f, 0.24f - 0.1f * (float)i, -0.36f), 0.02f, STEEL, 0.8f);
      for (float x : {-1.0f, 1.0f}) {
        outfits_box(0.27f * x * w, 0.2f, 0.0f, 0.09f, 0.055f, 0.11f, A, 4, 0.045f);
        // The roots are 0.07 apart in z but the tips 0.1, so the three spikes fan out. The middle
        // tip reaches y = 0.45, the outer two 0.39.
        for (int32_t j = 0; j < 3; j++) {
          float fj = (float)j;
          beam(v3(0.28f * x * w, 0.23f, 0.07f * fj - 0.07f),
               v3(0.4f * x * w, 0.45f - 0.06f * math_fabs(fj - 1.0f), 0.1f * fj - 0.1f), 0.02f, STEEL, 0.8f);
        }
      }
      break;
    case 6: {  // energy core
      // Adding the unit's position to the phase keeps units at different x from pulsing in step. p
      // runs from -1 to 1 and drives every light of this outfit.
      float p = math_sin(2.5f * t + unit->pos_x);
      draw_armor_plate(0.0f, 0.05f, 0.145f, 0.16f * w, 0.13f, 0.03f, 0.02f, B, 4);
      outfits_box(0.0f, 0.05f, 0.17f, 0.088f, 0.088f, 0.025f, A, 4, 0.08f);
      glow(0.0f, 0.05f, 0.192f, 0.055f, 0.055f, 0.008f, G, 2.6f + 0.9f * p);
      // Six studs at 60 degree steps on a circle of 0.08, centred on the core at y = 0.05.
      for (int32_t k = 0; k < 6; k++) {
        float a = 1.0472f * (float)k;
        outfits_box(0.08f * math_sin(a), 0.05f + 0.08f * math_cos(a), 0.19f, 0.008f, 0.008f, 0.006f, BLACK, 4, 0.004f);
      }
      outfits_box(0.0f, 0.03f, -0.2f, 0.13f, 0.18f, 0.075f, A, 4, 0.03f);
      for (int32_t i = 0; i < 5; i++) outfits_box(0.0f, 0.07f * (float)i - 0.1f, -0.27f, 0.15f, 0.018f, 0.04f, STEEL, 4, 0.01f);
      // Four strips fill the gaps between the five fins, half a step (0.035) above each of the
      // lower four. Their glow is 0.7 times that of the core, so both pulse together.
      for (int32_t i = 0; i < 4; i++)
        glow(0.0f, 0.07f * (float)i - 0.065f, -0.265f, 0.13f, 0.008f, 0.02f, G, 1.82f + 0.63f * p);
      for (float x : {-1.0f, 1.0f}) {
        // Each hose runs from the core round the side to the back pack. Its ends are fixed and the
        // two middle points scale with w, which keeps it outside a wider body. The light at b
        // covers the first bend.
        Vec3 a = v3(0.08f * x, 0.02f, 0.18f), b = v3(0.2f * x * w, -0.04f, 0.12f);
        Vec3 c = v3(0.22f * x * w, -0.02f, -0.1f), d = v3(0.11f * x, 0.08f, -0.22f);
        beam(a, b, 0.018f, BLACK, 0.0f, 6);
        beam(b, c, 0.018f, BLACK, 0.0f, 6);
        beam(c, d, 0.018f, BLACK, 0.0f, 6);
        glow(b.x, b.y, b.z, 0.021f, 0.021f, 0.021f, G, 1.3f + 0.45f * p);
      }
      break;
    }
    case 7: {  // fringed cloak
      outfits_box(0.0f, 0.03f, 0.0f, 0.22f * w, 0.17f, 0.165f, A, 6, 0.07f);
      outfits_box(0.0f, 0.2f, 0.0f, 0.22f * w, 0.05f, 0.17f, A, 6, 0.04f);
      // The strips are scattered by arithmetic on i instead of random numbers, so each keeps its
      // place and colour from frame to frame. The turn of 2.399 radians, the golden angle, spreads
      // them around the body without lining them up in columns.
      for (int32_t i = 0; i < 34; i++) {
        float fi = (float)i, a = 2.399f * fi;
        // The shade takes five steps from 0.55 to 1.19 times the primary colour, in an order that
        // separates neighbours.
        float f = 0.55f + 0.16f * (float)((7 * i) % 5);
        float colour[3] = {f * A[0] + 0.02f * (float)(i % 2), f * A[1] + 0.03f, f * A[2]};
        Mat34 saved = mdl_matrix;
        // The height cycles through seven rows and the distance through three rings. Strip 8, for
        // example, hangs in the second row at y = 0.145 on the outermost ring.
        mdl_translate(math_sin(a) * (0.2f + 0.02f * (float)(i % 3)) * w, 0.22f - 0.075f * (float)(i % 7),
                      math_cos(a) * (0.16f + 0.016f * (float)(i % 3)));
        mdl_rotate_y(a);
        mdl_rotate_z(0.5f * math_sin(5.0f * fi));
        // This is the one angle that changes with time: it rocks between -0.24 and -0.12, and fi
        // shifts the phase so the strips do not move as one sheet.
        mdl_rotate_x(0.06f * math_sin(1.7f * t + fi) - 0.18f);
        outfits_box(0.0f, -0.06f, 0.0f, 0.026f, 0.085f, 0.012f, colour, 6, 0.01f);
        mdl_matrix = saved;
      }
      for (float x : {-1.0f, 1.0f}) {
        for (int32_t j = 0; j < 6; j++) {
          float fj = (float)j;
          float colour[3] = {A[0] * (0.6f + 0.1f * fj), A[1] * (0.6f + 0.1f * fj) + 0.02f, 0.6f * A[2]};
          Mat34 saved = mdl_matrix;
          mdl_translate(x * (0.25f + 0.03f * (float)(j % 2)) * w, 0.2f, 0.04f * fj - 0.1f);
          // The tilt stays between 0.05 and 0.65 before the side's sign is applied, so the
          // shoulder strips lean the same way on each side, by uneven amounts.
          mdl_rotate_z(x * (0.35f + 0.3f * math_sin(3.0f * fj)));
          outfits_box(0.0f, -0.07f, 0.0f, 0.024f, 0.1f, 0.014f, colour, 6, 0.01f);
          mdl_matrix = saved;
        }
      }
      break;
    }
    case 8: {  // ornate armour with a tabard
      draw_armor_plate(0.0f, 0.07f, 0.15f, 0.18f * w, 0.1f, 0.045f, 0.04f, A, 4);
      outfits_box(0.0f, 0.07f, 0.19f, 0.012f, 0.1f, 0.02f, BRASS, 4, 0.008f);
      // Three belly bands step down by 0.065, each a little narrower and further back than the one
      // above. The brass edge is 0.002 wider than its band, so it is not swallowed by it.
      for (int32_t i = 0; i < 3; i++) {
        float fi = (float)i, y = -0.055f - 0.065f * fi, z = 0.145f - 0.008f * fi;
        outfits_box(0.0f, y, z, (0.165f - 0.01f * fi) * w, 0.035f, 0.045f, A);
        outfits_box(0.0f, y - 0.027f, z + 0.004f, (0.167f - 0.01f * fi) * w, 0.006f, 0.046f, BRASS, 4, 0.004f);
      }
      outfits_box(0.0f, 0.2f, 0.01f, 0.15f * w, 0.045f, 0.15f, B);
      outfits_box(0.0f, 0.225f, 0.01f, 0.152f * w, 0.008f, 0.152f, BRASS, 4, 0.006f);
      draw_armor_plate(0.0f, 0.02f, -0.17f, 0.17f * w, 0.18f, 0.045f, 0.02f, A, 4);
      for (float x : {-1.0f, 1.0f}) {
        // Each shoulder layer lies further out, lower and more steeply tilted than the last:
        // offsets 0.25, 0.28, 0.31 and tilts 0.35, 0.55, 0.75, like overlapping scales.
        for (int32_t j = 0; j < 3; j++) {
          float fj = (float)j;
          Mat34 saved = mdl_matrix;
          mdl_translate(x * (0.25f + 0.03f * fj) * w, 0.23f - 0.055f * fj, 0.0f);
          mdl_rotate_z(-x * (0.35f + 0.2f * fj));
          outfits_box(0.0f, 0.0f, 0.0f, 0.085f, 0.032f, 0.115f - 0.008f * fj, A, 4, 0.025f);
          outfits_box(0.0f, -0.03f, 0.0f, 0.087f, 0.005f, 0.117f - 0.008f * fj, BRASS, 4, 0.004f);
          mdl_matrix = saved;
        }
      }
      Mat34 saved = mdl_matrix;
      // The tabard hangs from a hinge at y = -0.24: move there, turn, then go down 0.17 to its
      // centre. Its half height of 0.18 leaves the top edge 0.01 above the hinge, tucked under the
      // armour. The absolute swing tilts it to one side of rest, never past it.
      mdl_translate(0.0f, -0.24f, 0.145f);
      mdl_rotate_x(-(0.12f + 0.35f * math_fabs(s)));
      mdl_translate(0.0f, -0.17f, 0.0f);
      float tabard[3] = {0.35f * G[0], 0.35f * G[1], 0.35f * G[2]};
      outfits_box(0.0f, 0.0f, 0.0f, 0.085f, 0.18f, 0.012f, tabard, 6, 0.01f);
      outfits_box(0.0f, -0.165f, 0.004f, 0.087f, 0.012f, 0.013f, BRASS, 4, 0.004f);
      mdl_matrix = saved;
      break;
    }
    case 9: {  // leather coat
      float coat[3] = {0.9f * A[0], 0.9f * A[1], 0.9f * A[2]};
      outfits_box(0.0f, 0.0f, 0.0f, 0.22f * w, 0.2f, 0.16f, coat, 6, 0.07f);
      outfits_box(0.0f, -0.23f, 0.0f, 0.225f * w, 0.06f, 0.17f, A, 6);
      outfits_box(0.0f, -0.29f, 0.0f, 0.235f * w, 0.03f, 0.18f, LEATHER, 6);
      outfits_box(0.0f, -0.02f, 0.162f, 0.03f, 0.24f, 0.012f, LEATHER, 6, 0.008f);
      for (int32_t i = 0; i < 4; i++)
        outfits_box(0.05f, 0.12f - 0.09f * (float)i, 0.165f, 0.012f, 0.012f, 0.012f, BRASS, 4, 0.01f);
      // Twelve pieces at 30 degree steps form the collar. They are wider than their spacing, so
      // they merge into a ring, which lies lower in front (y = 0.18) than behind (0.22).
      for (int32_t k = 0; k < 12; k++) {
        float a = 0.5236f * (float)k;
        outfits_box(0.15f * math_sin(a), 0.2f - 0.02f * math_cos(a), 0.13f * math_cos(a), 0.058f, 0.05f, 0.058f, LEATHER, 6,
            0.045f);
      }
      // Here x is the pocket's real offset, while in the next loop it is a side of -1 or 1 that
      // still has to be scaled.
      for (float x : {-0.12f, 0.12f}) outfits_box(x, -0.12f, 0.155f, 0.055f, 0.045f, 0.02f, B, 6, 0.01f);
      for (float x : {-1.0f, 1.0f}) outfits_box(0.27f * x * w, 0.19f, 0.0f, 0.075f, 0.06f, 0.09f, LEATHER, 6);
      // The belt's 0.228 is wider than both the coat (0.22) and the skirt below it (0.225), so it
      // shows all the way round.
      outfits_box(0.0f, -0.15f, 0.0f, 0.228f * w, 0.022f, 0.172f, BLACK, 6, 0.01f);
      outfits_box(0.0f, -0.15f, 0.172f, 0.03f, 0.026f, 0.008f, BRASS, 4, 0.005f);
      break;
    }
    default:
      break;
  }
}
