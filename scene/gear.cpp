// Gear pieces a soldier wears besides weapons: the shared armour plate, the armour of each
// armour tier, the head modules and the perk device. Drawn in the frames the soldier model
// places them in (chest or head frame); they keep no state.
#include <cstdint>

#include "render/model_kit.h"
#include "scene/soldier.h"

namespace {

const float OLIVE[3] = {0.25f, 0.29f, 0.16f};
const float DARK_OLIVE[3] = {0.16f, 0.2f, 0.11f};
const float TAN[3] = {0.43f, 0.36f, 0.23f};
const float STEEL[3] = {0.34f, 0.36f, 0.39f};
const float GREY[3] = {0.2f, 0.21f, 0.23f};
const float NEAR_BLACK[3] = {0.06f, 0.065f, 0.075f};
const float DEVICE_GREY[3] = {0.3f, 0.32f, 0.35f};
const float DEVICE_DARK[3] = {0.07f, 0.075f, 0.085f};
const float DEVICE_LIGHT[3] = {0.42f, 0.44f, 0.45f};
const float GOLD[3] = {0.85f, 0.62f, 0.08f};
const float TEAL[3] = {0.12f, 0.35f, 0.45f};

// A lathe-69 shoulder guard hanging 0.012 below its pivot, tilted about z.
void shoulder_guard(float x, float y, float tilt, float hx, float hy, float hz, const float* c) {
  Mat34 saved = mdl_matrix;
  mdl_translate(x, y, 0.0f);
  mdl_rotate_z(tilt);
  mdl_shape_at(69, 0.0f, -0.012f, 0.0f, hx, hy, hz, c, 4);
  mdl_matrix = saved;
}

void glass(float x, float y, float z, float hx, float hy, float hz, const float* c, float glow) {
  mdl_glow = glow;
  mdl_box_at(x, y, z, hx, hy, hz, 0.0f, c, 7);
  mdl_glow = 0.0f;
}

}  // namespace

void draw_armor_plate(float x, float y, float z, float hx, float hy, float hz, float edge, const float* colour,
                      int32_t material) {
  Mat34 saved = mdl_matrix;
  mdl_translate(x, y, z);
  // Behind the body the plate turns round so that its curved face points outward.
  if (z < 0.0f) mdl_rotate_y(MATH_PI);
  float saved_shape = mdl_shape;
  mdl_shape = 68.0f;
  mdl_box(hx, 1.08f * hy, 1.1f * hz, edge, colour[0], colour[1], colour[2], material);
  mdl_shape = saved_shape;
  mdl_matrix = saved;
}

void draw_armor_tier_piece(int32_t tier, float build) {
  const float b = build;
  if (tier == 1) {
    draw_armor_plate(0.0f, 0.03f, 0.172f, 0.145f * b, 0.125f, 0.022f, 0.0f, OLIVE, 4);
    draw_armor_plate(0.0f, 0.03f, -0.165f, 0.14f * b, 0.13f, 0.022f, 0.0f, OLIVE, 4);
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      mdl_box_at(s * 0.19f * b, -0.02f, 0.0f, 0.02f, 0.08f, 0.15f, 0.01f, DARK_OLIVE, 4);
      mdl_box_at(s * 0.07f, 0.16f, 0.17f, 0.012f, 0.012f, 0.008f, 0.006f, NEAR_BLACK, 4);
    }
  } else if (tier == 2) {
    draw_armor_plate(0.0f, 0.035f, 0.182f, 0.165f * b, 0.14f, 0.032f, 0.0f, TAN, 4);
    draw_armor_plate(0.0f, 0.03f, -0.175f, 0.16f * b, 0.15f, 0.03f, 0.0f, TAN, 4);
    mdl_box_at(0.0f, -0.15f, 0.16f, 0.12f * b, 0.04f, 0.03f, 0.02f, GREY, 4);
    mdl_ellipsoid_at(0.0f, 0.175f, 0.0f, 0.16f, 0.035f, 0.13f, GREY, 4);
    mdl_box_at(0.0f, 0.04f, 0.217f, 0.04f, 0.014f, 0.004f, 0.003f, GREY, 4);
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      Mat34 saved = mdl_matrix;
      mdl_translate(s * 0.26f * b, 0.2f, 0.0f);
      mdl_rotate_z(-0.35f * s);
      mdl_box_at(0.0f, -0.012f, 0.0f, 0.095f, 0.0675f, 0.12f, 0.035f, TAN, 4);
      mdl_matrix = saved;
    }
  } else if (tier == 3) {
    draw_armor_plate(0.0f, 0.05f, 0.2f, 0.19f * b, 0.15f, 0.05f, 0.0f, STEEL, 4);
    for (int32_t k = 0; k < 3; k++) {
      float kf = (float)k;
      mdl_box_at(0.0f, -0.12f - 0.06f * kf, 0.18f - 0.01f * kf, (0.17f - 0.015f * kf) * b, 0.025f, 0.03f, 0.015f,
                 DARK_OLIVE, 4);
    }
    draw_armor_plate(0.0f, 0.03f, -0.19f, 0.19f * b, 0.17f, 0.05f, 0.0f, STEEL, 4);
    mdl_ellipsoid_at(0.0f, 0.2f, 0.01f, 0.17f, 0.06f, 0.15f, GREY, 4);
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      mdl_box_at(s * 0.1f * b, 0.16f, 0.25f, 0.014f, 0.014f, 0.01f, 0.007f, NEAR_BLACK, 4);
      for (int32_t k = 0; k < 2; k++) {
        float kf = (float)k;
        shoulder_guard((0.255f + 0.03f * kf) * b * s, 0.22f - 0.065f * kf, -(0.3f + 0.3f * kf) * s,
                       0.1f - 0.01f * kf, 0.072f, 0.13f - 0.01f * kf, STEEL);
      }
    }
  }
}

void draw_head_module(int32_t module, const Unit* unit) {
  if (module == 1) {
    // Field cap with a headset.
    mdl_shape_at(67, 0.0f, 0.1f, -0.012f, 0.13f, 0.098f, 0.146f, DARK_OLIVE, 6);
    mdl_ellipsoid_at(0.0f, 0.07f, 0.12f, 0.11f, 0.012f, 0.07f, NEAR_BLACK, 4);
    mdl_box_at(0.0f, 0.13f, 0.13f, 0.018f, 0.018f, 0.006f, 0.004f, NEAR_BLACK, 4);
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      Vec3 a = vec3_make(0.11f * s, 0.0f, 0.0f), b = vec3_make(0.07f * s, -0.07f, 0.11f);
      mdl_beam(a, &b, 0.008f, 0.0f, NEAR_BLACK, 4);
    }
  } else if (module == 2) {
    // Helmet with a glowing visor.
    mdl_ellipsoid_at(0.0f, 0.07f, -0.015f, 0.14f, 0.118f, 0.145f, STEEL, 4);
    static const float visor[3] = {0.15f, 0.42f, 0.5f};
    glass(0.0f, 0.015f, 0.112f, 0.098f, 0.05f, 0.028f, visor, 0.55f);
    mdl_box_at(0.0f, 0.09f, 0.11f, 0.11f, 0.018f, 0.03f, 0.01f, GREY, 4);
    mdl_box_at(0.0f, -0.1f, 0.08f, 0.06f, 0.025f, 0.04f, 0.015f, GREY, 4);
    mdl_box_at(0.0f, 0.19f, -0.02f, 0.018f, 0.02f, 0.1f, 0.01f, GREY, 4);
    for (int32_t i = 0; i < 2; i++)
      mdl_box_at(i == 0 ? -0.13f : 0.13f, -0.005f, 0.01f, 0.02f, 0.05f, 0.05f, 0.015f, GREY, 4);
  } else if (module == 3) {
    // Night goggles.
    mdl_box_at(0.0f, 0.03f, -0.012f, 0.1f, 0.013f, 0.108f, 0.01f, NEAR_BLACK, 6);
    for (int32_t i = 0; i < 2; i++) {
      float x = i == 0 ? -0.042f : 0.042f;
      mdl_box_at(x, 0.03f, 0.118f, 0.028f, 0.026f, 0.03f, 0.02f, NEAR_BLACK, 4);
      mdl_glow_box_at(x, 0.03f, 0.15f, 0.02f, 0.02f, 0.004f, 1.0f, 0.62f, 0.12f, 2.2f);
    }
  }
}

void draw_perk_device() {
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.135f, 0.2f, 0.016f, 0.01f, DEVICE_GREY, 4);
  mdl_box_at(0.0f, 0.0f, 0.018f, 0.12f, 0.185f, 0.006f, 0.005f, DEVICE_LIGHT, 4);
  glass(0.0f, 0.15f, 0.026f, 0.07f, 0.018f, 0.006f, TEAL, 0.5f);
  mdl_box_at(0.0f, -0.15f, 0.026f, 0.07f, 0.012f, 0.006f, 0.004f, GOLD, 4);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_box_at(0.04f * s, -0.09f, 0.028f, 0.016f, 0.016f, 0.006f, 0.006f, DEVICE_DARK, 4);
    mdl_box_at(0.133f * s, 0.0f, 0.0f, 0.008f, 0.19f, 0.02f, 0.004f, DEVICE_DARK, 4);
  }
  mdl_box_at(0.0f, 0.1f, -0.025f, 0.03f, 0.06f, 0.01f, 0.005f, DEVICE_DARK, 4);
}
