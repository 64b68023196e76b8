// The instance stream of a busy battle, shared by the frame and culling benchmarks: the ground
// slab, 12000 boxes of the map, 2000 leaves, 3000 boxes of units (a third of them enemies) and
// 1000 blended particles, with the range marks the passes read.
#pragma once
#include <cstdint>

#include "render/model_kit.h"

// large_walls: every 97th map box is four times larger (occluders for the culling);
// remap_units: the unit boxes go through the material remap as unit models do.
inline void bench_fill_busy_battle(bool large_walls, bool remap_units) {
  static const float grey[3] = {0.4f, 0.42f, 0.45f};
  static const float leaf[3] = {0.2f, 0.4f, 0.15f};
  static const float red[3] = {0.7f, 0.2f, 0.15f};
  mdl_begin_frame();
  mdl_box_at(13.0f, -0.1f, 13.0f, 13.0f, 0.1f, 13.0f, 0.0f, grey, 1);
  for (int32_t i = 0; i < 12000; i++) {
    mdl_place((float)(i % 26) + 0.5f, 0.0f, (float)(i / 26 % 26) + 0.5f, 0.01f * (float)i);
    float big = (large_walls && i % 97 == 0) ? 4.0f : 1.0f;
    mdl_box_at(0.0f, 0.3f * big, 0.0f, 0.3f * big, 0.3f * big, 0.2f, 0.05f, grey, 2 + i % 3);
  }
  mdl_mark_foliage = mdl_instance_count;
  for (int32_t i = 0; i < 2000; i++) {
    mdl_place((float)(i % 26) + 0.5f, 1.5f, (float)(i / 26 % 26) + 0.5f, 0.3f * (float)i);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.2f, 0.0f, leaf, 23);
  }
  mdl_mark_units = mdl_instance_count;
  for (int32_t i = 0; i < 3000; i++) {
    if (i == 2000) mdl_mark_enemies = mdl_instance_count;
    mdl_place((float)(i % 20) + 3.5f, 0.0f, (float)(i / 150) + 3.5f, 0.0f);
    if (remap_units) mdl_material_remap = 1;
    mdl_box_at(0.0f, 0.9f, 0.0f, 0.2f, 0.3f, 0.12f, 0.06f, red, 4);
    mdl_material_remap = 0;
  }
  mdl_mark_enemies_end = mdl_mark_overlay = mdl_instance_count;
  mdl_mark_depth_blend = mdl_instance_count;
  for (int32_t i = 0; i < 1000; i++) {
    mdl_glow_box_at((float)(i % 26), 1.0f, (float)(i % 23), 0.05f, 0.05f, 0.05f, 1.0f, 1.0f, 1.0f, 2.0f);
  }
}
