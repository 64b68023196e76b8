// The base buildings 12 to 20 of the airship world as modules standing in and around the hall:
// storage racks, a workbench, a training corner, a silo, a generator, a landing pad, a defence
// turret, a radio mast and a trophy row. Each grows in four tiers with its building's level,
// and a blinking frame marks the building being upgraded.
#include "app/app_main.h"
#include "app/update.h"
#include "core/math.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/base_local.h"
#include "scene/base_scene.h"
#include "scene/figure.h"
#include "scene/ship_model.h"
#include "scene/soldier.h"
#include "squad/squad.h"
#include "world/world.h"

using namespace base_palette;

namespace {

// Each building's spot: x, z and the half size of its construction frame.
const float kSpots[9][3] = {{17.2f, 12.6f, 0.8f}, {6.9f, 9.9f, 0.7f},   {7.0f, 12.9f, 0.7f},
                            {17.0f, 1.8f, 0.7f},  {15.2f, 10.9f, 0.6f}, {18.6f, -7.5f, 2.0f},
                            {3.8f, -5.5f, 1.0f},  {13.6f, -17.0f, 1.0f}, {13.9f, 4.3f, 0.7f}};

void place(float x, float z, float yaw) {
  mdl_push();
  mdl_translate(x, 0.0f, z);
  mdl_rotate_y(yaw);
}

// Up to three storage racks; their crates fill in with the tier.
void draw_storage(int32_t tier) {
  int32_t racks = math_imin(tier, 3);
  int32_t per_shelf = tier == 4 ? 4 : 3;
  for (int32_t i = 0; i < racks; i++) {
    place(17.3f, 11.6f + 1.25f * i, -kPi / 2.0f);
    for (int32_t p = 0; p < 4; p++)
      mdl_box_at(p % 2 ? 0.56f : -0.56f, 1.1f, p / 2 ? 0.22f : -0.22f, 0.025f, 1.1f, 0.025f, 0.0f, kSteel, 4);
    for (int32_t k = 0; k < 3; k++) {
      float y = 0.25f + 0.72f * k;
      mdl_box_at(0.0f, y, 0.0f, 0.6f, 0.02f, 0.24f, 0.0f, kHazard, 4);
      for (int32_t l = 0; l < per_shelf; l++) {
        if ((i + k + l) % 4 >= tier + 1) continue;
        int32_t odd = (k + l) % 2;
        float h = odd ? 0.34f : 0.26f;
        mdl_seed = (float)(9 * i + 3 * k + l);
        mdl_box_at(0.28f * l - 0.42f, y + 0.02f + 0.5f * h, 0.0f, 0.12f, 0.5f * h, 0.18f, 0.02f, odd ? kOlive : kCrate,
                   3);
      }
    }
    mdl_seed = 0.0f;
    if (tier == 4) mdl_glow_box_at(0.0f, 2.21f, 0.0f, 0.58f, 0.012f, 0.02f, 0.5f, 0.9f, 1.0f, 2.0f);
    mdl_pop();
  }
}

// The workbench: a cabinet with a welding lamp from tier 2, a pegboard from tier 3, and a
// turning hologram of an item at tier 4.
void draw_workbench(int32_t tier, float t) {
  place(6.9f, 9.9f, 0.6f);
  mdl_box_at(0.0f, 0.78f, 0.0f, 0.7f, 0.04f, 0.35f, 0.0f, kWood, 10);
  for (int32_t s = -1; s <= 1; s += 2) mdl_box_at(0.62f * s, 0.37f, 0.0f, 0.04f, 0.37f, 0.3f, 0.0f, kSteel, 4);
  mdl_box_at(-0.38f, 0.9f, -0.05f, 0.18f, 0.08f, 0.1f, 0.02f, kRed, 4);
  mdl_box_at(-0.38f, 1.0f, -0.05f, 0.1f, 0.015f, 0.015f, 0.0f, kDark, 4);
  beam(0.05f, 0.83f, 0.12f, 0.35f, 0.83f, 0.05f, 0.015f, kLightSteel);
  if (tier >= 2) {
    mdl_box_at(1.05f, 0.6f, -0.05f, 0.28f, 0.6f, 0.28f, 0.02f, kGreen, 4);
    // The lamp arm reaches from the cabinet's top over the bench.
    beam(1.05f, 1.2f, -0.05f, 0.95f, 1.7f, -0.05f, 0.02f, kSteel);
    beam(0.95f, 1.7f, -0.05f, 0.5f, 1.35f, 0.05f, 0.02f, kSteel);
    mdl_box_at(0.5f, 1.3f, 0.05f, 0.05f, 0.05f, 0.05f, 0.01f, kDark, 4);
    if (math_sin(2.7f * t) > 0.0f) {
      for (int32_t j = 0; j < 7; j++) {
        float ph = anim_frac(3.1f * t + 0.29f * j);
        float a = 0.9f * j;
        mdl_glow_box_at(0.5f + 0.22f * ph * math_cos(a), 1.22f - 0.35f * ph * ph, 0.05f + 0.22f * ph * math_sin(a),
                        0.008f, 0.008f, 0.008f, 1.0f, 0.75f, 0.35f, 3.0f);
      }
    }
  }
  if (tier >= 3) {
    mdl_box_at(0.0f, 1.45f, -0.38f, 0.7f, 0.42f, 0.02f, 0.0f, kDark, 4);
    for (int32_t k = 0; k < 6; k++) {
      float x = -0.5f + 0.2f * k;
      mdl_box_at(x, 1.4f + 0.08f * (k % 2), -0.35f, 0.015f, 0.14f + 0.03f * (k % 3), 0.012f, 0.0f,
                 k % 2 ? kLightSteel : kRed, 4);
    }
    mdl_glow_box_at(0.0f, 1.89f, -0.34f, 0.66f, 0.012f, 0.02f, 1.0f, 0.9f, 0.7f, 2.5f);
  }
  if (tier == 4) {
    mdl_glow_box_at(0.25f, 0.83f, 0.1f, 0.16f, 0.01f, 0.16f, 0.2f, 0.9f, 1.0f, 2.0f);
    mdl_push();
    mdl_translate(0.25f, 1.25f + 0.04f * math_sin(2.0f * t), 0.1f);
    mdl_rotate_y(t);
    mdl_scale(0.55f);
    draw_item(27, 0.0f);
    mdl_pop();
  }
  mdl_pop();
}

// A target board on its post: three rings, red, white and red, on a wooden board.
void draw_target() {
  static const float kWhite[3] = {0.8f, 0.8f, 0.78f};
  mdl_box_at(0.0f, 0.55f, 0.0f, 0.04f, 0.55f, 0.04f, 0.0f, kWood, 10);
  mdl_box_at(0.0f, 1.25f, 0.0f, 0.3f, 0.3f, 0.025f, 0.01f, kWood, 10);
  const float* rings[3] = {kRed, kWhite, kRed};
  for (int32_t r = 0; r < 3; r++) {
    float h = 0.22f - 0.07f * r;
    mdl_box_at(0.0f, 1.25f, 0.03f + 0.004f * r, h, h, 0.004f, 0.0f, rings[r], 6);
  }
}

// The training corner: a mat and a swinging bag; targets from tier 2, a barbell at tier 4.
void draw_training(int32_t tier, float t) {
  place(7.0f, 12.9f, 0.5f);
  mdl_box_at(0.0f, 0.02f, 0.0f, 0.9f, 0.02f, 0.75f, 0.01f, kNavy, 6);
  mdl_box_at(-0.7f, 1.05f, 0.0f, 0.05f, 1.05f, 0.05f, 0.0f, kSteel, 4);
  mdl_box_at(-0.7f, 0.04f, 0.0f, 0.25f, 0.04f, 0.25f, 0.0f, kSteel, 4);
  beam(-0.7f, 2.05f, 0.0f, 0.0f, 2.05f, 0.0f, 0.035f, kSteel);
  mdl_push();
  mdl_translate(0.0f, 2.05f, 0.0f);
  mdl_rotate_z(0.12f * math_sin(3.0f * t));
  beam(0.0f, 0.0f, 0.0f, 0.0f, -0.2f, 0.0f, 0.01f, kBlack);
  mdl_box_at(0.0f, -0.2f - 0.375f, 0.0f, 0.16f, 0.375f, 0.16f, 0.14f, kRed, 6);
  mdl_pop();
  mdl_pop();
  if (tier >= 2) {
    int32_t n = math_imin(tier, 3);
    for (int32_t i = 0; i < n; i++) {
      place(5.6f, 13.4f + 0.8f * i, 1.2f);
      draw_target();
      mdl_pop();
    }
  }
  if (tier == 4) {
    place(7.4f, 14.2f, 0.2f);
    beam(-0.7f, 0.35f, 0.0f, 0.7f, 0.35f, 0.0f, 0.025f, kGunmetal);
    for (int32_t s = -1; s <= 1; s += 2) beam(0.6f * s, 0.35f, 0.0f, 0.66f * s, 0.35f, 0.0f, 0.24f, kBlack);
    mdl_pop();
  }
}

// The silo grows taller with each tier and turns from red to light steel above tier 2.
void draw_silo(int32_t tier, float t) {
  float T = (float)tier;
  place(17.0f, 1.8f, kPi);
  mdl_box_at(0.0f, 0.075f, 0.0f, 0.6f, 0.075f, 0.6f, 0.02f, kConcrete, 2);
  float half = 0.55f + 0.28f * T;
  mdl_box_at(0.0f, 0.15f + half, 0.0f, 0.42f, half, 0.42f, 0.4f, tier > 2 ? kLightSteel : kRed, 3);
  for (int32_t j = 0; j < tier; j++)
    mdl_box_at(0.0f, 0.35f + (0.275f + 0.14f * T) * j, 0.0f, 0.44f, 0.03f, 0.44f, 0.03f, kHazard, 4);
  beam(0.4f, 0.3f, 0.0f, 0.9f, 0.3f, 0.2f, 0.05f, kGunmetal);
  float s = math_sin(0.5f * t);
  float g = 0.1825f + 0.0825f * s + 0.042f * T * (1.0f + s);
  mdl_glow_box_at(0.3f, 0.7f + 0.28f * T, 0.3f, 0.03f, g, 0.03f, 1.0f, 0.6f, 0.2f, 2.0f);
  if (tier == 4) beam(0.0f, 1.2f + 0.56f * T, 0.0f, 0.0f, 1.6f + 0.56f * T, 0.0f, 0.02f, kSteel);
  mdl_pop();
}

// The generator: its fan turns faster and it carries one battery cell per tier.
void draw_generator(int32_t tier, float t) {
  place(15.2f, 10.9f, -0.45f);
  mdl_box_at(0.0f, 0.4f, 0.0f, 0.5f, 0.4f, 0.35f, 0.04f, kGreen, 4);
  mdl_box_at(0.0f, 0.82f, 0.0f, 0.52f, 0.03f, 0.37f, 0.0f, kDark, 4);
  mdl_push();
  mdl_translate(0.0f, 0.42f, 0.38f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.05f, 0.05f, 0.03f, 0.02f, kDark, 4);
  mdl_rotate_z((2.0f + 1.5f * tier) * t);
  for (int32_t b = 0; b < 5; b++) {
    mdl_push();
    mdl_rotate_z(b * (2.0f * kPi / 5.0f));
    mdl_box_at(0.0f, 0.17f, 0.0f, 0.045f, 0.13f, 0.01f, 0.01f, kLightSteel, 4);
    mdl_pop();
  }
  mdl_pop();
  for (int32_t i = 0; i < tier; i++) {
    float x = -0.36f + 0.24f * i;
    mdl_box_at(x, 0.95f, 0.0f, 0.09f, 0.1f, 0.12f, 0.02f, kSteel, 4);
    float h = 0.05f + 0.03f * math_sin(6.0f * t + i);
    mdl_glow_box_at(x, 1.05f + h, 0.0f, 0.04f, h, 0.04f, 0.3f, 1.0f, 0.6f, 2.5f);
  }
  mdl_pop();
}

// The airship hovering over the pad: the best other type the player has unlocked (the current
// one when there is none), at 0.8 scale; the caller's pose is put back afterwards.
static void pad_airship(float t) {
  int32_t current = profile_airship_type(), type = current;
  for (int32_t k = 6; k >= 1; k--) {
    if (base_ship_type_unlocked(k) && k != current) {
      type = k;
      break;
    }
  }
  float saved[7];
  for (int32_t i = 0; i < 7; i++) saved[i] = cam_craft_pose[i];
  float* pose = cam_craft_pose;
  pose[SHIP_POSE_Y] = 0.8f + 0.08f * math_sin(0.8f * t);
  pose[SHIP_POSE_X] = 18.6f, pose[SHIP_POSE_Z] = -7.5f, pose[SHIP_POSE_YAW] = -0.9f;
  pose[SHIP_POSE_PITCH] = pose[SHIP_POSE_ROLL] = pose[SHIP_POSE_RAMP] = 0.0f;
  ship_draw_scale = 0.8f;
  ship_draw_type = type;
  ship_draw_model();
  ship_draw_type = -1;
  ship_draw_scale = 1.0f;
  for (int32_t i = 0; i < 7; i++) cam_craft_pose[i] = saved[i];
}

// The landing pad: its ring of lights chases faster with the tier; a console from tier 3. The
// airship parked over it from tier 2.
void draw_landing_pad(int32_t tier, float t) {
  mdl_box_at(18.6f, 0.04f, -7.5f, 2.2f, 0.04f, 2.2f, 0.02f, kConcrete, 2);
  int32_t chase = math_floor_int(6.0f * t);
  for (int32_t i = 0; i < 20; i++) {
    float a = i * (2.0f * kPi / 20.0f);
    float glow = (((i + chase) % 20) + 20) % 20 < 3 * tier ? 4.0f : 0.8f;
    mdl_glow_box_at(18.6f + 2.1f * math_sin(a), 0.1f, -7.5f + 2.1f * math_cos(a), 0.06f, 0.02f, 0.06f, 1.0f, 0.8f,
                    0.2f, glow);
  }
  if (tier >= 2) pad_airship(t);
  if (tier >= 3) {
    place(16.2f, -8.6f, kPi / 2.0f);
    mdl_box_at(0.0f, 0.5f, 0.0f, 0.35f, 0.5f, 0.25f, 0.02f, kNavy, 4);
    mdl_push();
    mdl_translate(0.0f, 1.05f, 0.1f);
    mdl_rotate_x(0.5f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.33f, 0.2f, 0.03f, 0.01f, kDark, 4);
    mdl_glow_box_at(0.0f, 0.0f, 0.032f, 0.29f, 0.16f, 0.004f, 0.3f, 0.9f, 1.0f, 2.0f);
    mdl_pop();
    mdl_pop();
  }
}

// The defence turret: one barrel more per tier (four at most), a sensor from tier 3.
void draw_turret(int32_t tier, float t) {
  place(3.8f, -5.5f, 0.0f);
  mdl_box_at(0.0f, 0.15f, 0.0f, 0.6f, 0.15f, 0.6f, 0.03f, kConcrete, 2);
  mdl_box_at(0.0f, 0.6f, 0.0f, 0.36f, 0.3f, 0.36f, 0.3f, kOlive, 4);
  mdl_translate(0.0f, 1.05f, 0.0f);
  mdl_rotate_y(1.1f * math_sin(0.5f * t));
  mdl_rotate_x(0.12f * math_sin(0.7f * t) - 0.75f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.32f, 0.2f, 0.36f, 0.06f, kOlive, 4);
  int32_t barrels = math_imin(4, tier + 1);
  for (int32_t k = 0; k < barrels; k++) {
    float x = k % 2 ? 0.16f : -0.16f, y = k < 2 ? -0.06f : 0.12f;
    beam(x, y, 0.2f, x, y, 1.4f, 0.035f, kDark);
  }
  if (tier >= 3) {
    mdl_box_at(0.0f, 0.28f, 0.1f, 0.1f, 0.08f, 0.1f, 0.02f, kDark, 4);
    mdl_glow_box_at(0.0f, 0.28f, 0.21f, 0.03f, 0.03f, 0.01f, 1.0f, 0.2f, 0.1f, 4.0f);
  }
  mdl_pop();
}

// The radio mast rises 1.2 per tier and carries one turning dish per tier.
void draw_radio_mast(int32_t tier, float t) {
  float T = (float)tier;
  float top = 4.0f + 1.2f * T;
  place(13.6f, -17.0f, 0.0f);
  for (int32_t l = 0; l < 4; l++) {
    float sx = l % 2 ? 1.0f : -1.0f, sz = l / 2 ? 1.0f : -1.0f;
    beam(0.8f * sx, 0.0f, 0.8f * sz, 0.15f * sx, top, 0.15f * sz, 0.08f, l % 2 ? kRed : kLightSteel);
  }
  for (int32_t i = 0; i < tier; i++) {
    mdl_push();
    mdl_translate(0.0f, 3.0f + 1.1f * i, 0.0f);
    mdl_rotate_y(0.3f * t + 1.6f * i);
    mdl_translate(0.0f, 0.0f, 0.45f);
    mdl_rotate_x(-0.35f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.45f, 0.35f, 0.04f, 0.04f, kLightSteel, 4);
    mdl_pop();
  }
  mdl_glow_box_at(0.0f, top + 0.1f, 0.0f, 0.08f, 0.08f, 0.08f, 1.0f, 0.15f, 0.1f, math_sin(3.0f * t) > 0.0f ? 8.0f : 0.4f);
  mdl_pop();
}

// The trophy row: one pedestal per tier, each with the head of a beaten machine kind.
void draw_trophies(int32_t tier, float t) {
  static const int32_t kKinds[4] = {5, 7, 10, 15};
  for (int32_t i = 0; i < tier && i < 4; i++) {
    place(13.1f + 0.62f * i, 4.4f - 0.35f * (i % 2), 0.0f);
    mdl_box_at(0.0f, 0.45f, 0.0f, 0.2f, 0.45f, 0.2f, 0.02f, kDark, 4);
    mdl_box_at(0.0f, 0.92f, 0.0f, 0.22f, 0.02f, 0.22f, 0.01f, draw_brass_colour, 4);
    mdl_glow_box_at(0.0f, 0.6f, 0.201f, 0.12f, 0.05f, 0.004f, 1.0f, 0.75f, 0.25f, 1.6f);
    const SoldierColours* c = &unit_kind_colours[kKinds[i]];
    mdl_translate(0.0f, 1.2f + 0.02f * math_sin(1.5f * t + i), 0.0f);
    mdl_rotate_y(0.6f * math_sin(0.4f * t + i));
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.15f, 0.12f, 0.17f, 0.05f, c->rgb[COLOUR_PRIMARY], 4);
    const float* g = c->rgb[COLOUR_ACCENT];
    mdl_glow_box_at(0.0f, 0.02f, 0.17f, 0.06f, 0.025f, 0.01f, g[0], g[1], g[2], 3.0f);
    mdl_pop();
  }
}

}  // namespace

int32_t scene_building_tier(int32_t building) {
  int32_t level = base_building_level(building);
  if (level >= 10) return 4;
  if (level >= 7) return 3;
  if (level >= 4) return 2;
  return level >= 1 ? 1 : 0;
}

void draw_base_build_marker(float x, float z, float s) {
  float t = game_time;
  for (int32_t i = 0; i < 4; i++)
    mdl_glow_box_at(x + (i % 2 ? s : -s), 0.6f, z + (i / 2 ? s : -s), 0.02f, 0.6f, 0.02f, 1.0f, 0.75f, 0.2f,
                    1.4f + math_sin(4.0f * t + i));
  float y = 0.6f + 0.55f * math_sin(1.6f * t);
  mdl_glow_box_at(x, y, z, s, 0.012f, 0.012f, 1.0f, 0.75f, 0.2f, 2.0f);
  mdl_glow_box_at(x, y, z, 0.012f, 0.012f, s, 1.0f, 0.75f, 0.2f, 2.0f);
}

void draw_base_buildings() {
  if (!wmode) return;
  float t = game_time;
  int32_t* slot = world_upgrade_slot(2);
  if (slot) {
    int32_t b = *slot - 1;
    if (b >= 12 && b <= 20) draw_base_build_marker(kSpots[b - 12][0], kSpots[b - 12][1], kSpots[b - 12][2]);
  }
  for (int32_t b = 12; b <= 20; b++) {
    int32_t tier = scene_building_tier(b);
    if (tier <= 0) continue;
    switch (b) {
      case 12: draw_storage(tier); break;
      case 13: draw_workbench(tier, t); break;
      case 14: draw_training(tier, t); break;
      case 15: draw_silo(tier, t); break;
      case 16: draw_generator(tier, t); break;
      case 17: draw_landing_pad(tier, t); break;
      case 18: draw_turret(tier, t); break;
      case 19: draw_radio_mast(tier, t); break;
      default: draw_trophies(tier, t); break;
    }
  }
}
