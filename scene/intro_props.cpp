// The landing intro's drop ropes and the duel arena's engine jets, drawn after the airship
// model; the extraction craft's parking pose; and the triangle wave of the base's walkers.
#include "app/update.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/intro.h"

float anim_triangle_wave(float t) {
  float u = t * 0.5f;
  float f = 2.0f * (u - (float)math_floor_int(u));
  return f < 1.0f ? f : 2.0f - f;
}

void scene_craft_pose() {
  float* p = cam_craft_pose;
  p[1] = 12.5f;
  p[4] = 0.0f;
  p[5] = 0.0f;
  p[6] = 1.0f;
  if (battle_craft_mode == 1) {
    // Waiting beyond the near edge, facing the map.
    p[0] = 0.0f;
    p[2] = -3.9f;
    p[3] = 3.1415927f;
    p[4] = -0.03f;
    p[5] = 0.07f;
  } else {
    p[0] = 0.15f;
    p[2] = 31.6f;
    p[3] = 0.0f;
  }
}

void scene_intro_props() {
  if (!battle_intro_ship) return;
  const float* p = cam_craft_pose;
  float height = p[0], x = p[1], z = p[2], yaw = p[3];
  float t = game_time;
  mdl_identity();
  if (battle_score_mode) {
    for (int32_t k = 0; k < 7; k++) {
      float f = math_sin(11.0f * t + 2.1f * (float)k), off = 0.5f * (float)(k - 3);
      float r = 0.27f + 0.11f * f;
      mdl_identity();
      mdl_translate(x + off * math_sin(yaw), height + 5.65f + 0.2f * f, z + off * math_cos(yaw));
      mdl_glow = 6.0f + 2.0f * f;
      mdl_box(r, 0.405f + 0.165f * f, r, r, 1.0f, 0.42f, 0.1f, 5);
      mdl_glow = 0.0f;
    }
    mdl_identity();
  }
  static const float rope[3] = {0.015f, 0.015f, 0.018f};
  for (int32_t i = 0; i < battle_squad_count && i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
    const Unit* u = &battle_units[i];
    float d = battle_intro_timer - unit_lineup_offset(i);
    if (d < -0.3f || d > 1.35f || !u->alive) continue;
    Vec3 b = vec3_make(u->pos_x, 0.05f, u->pos_z);
    mdl_beam(vec3_make(x, height - 0.1f, z), &b, 0.016f, 0.0f, rope, 6);
  }
}
