// The small emitters the battle map's object models and letter props are written with: boxes
// given by their centre and full sizes, shaped and glowing boxes, beams between two points, and
// a frame that puts the model matrix back when a nested part is done.
#pragma once
#include "render/model_kit.h"

inline void map_box(float cx, float cy, float cz, float sx, float sy, float sz, float round, const float rgb[3],
                    int32_t mat) {
  mdl_box_at(cx, cy, cz, sx * 0.5f, sy * 0.5f, sz * 0.5f, round, rgb, mat);
}

// A box with a shape code (a taper for negative codes), the shape put back after.
inline void map_shaped(float shape, float cx, float cy, float cz, float sx, float sy, float sz, float round,
                       const float rgb[3], int32_t mat) {
  float saved = mdl_shape;
  mdl_shape = shape;
  map_box(cx, cy, cz, sx, sy, sz, round, rgb, mat);
  mdl_shape = saved;
}

inline void map_glow_box(float cx, float cy, float cz, float sx, float sy, float sz, const float rgb[3], float glow) {
  mdl_glow_box_at(cx, cy, cz, sx * 0.5f, sy * 0.5f, sz * 0.5f, rgb[0], rgb[1], rgb[2], glow);
}

// The kit's beam from a to b: a rounded bar 2w thick reaching 0.55w past each end.
inline void map_beam(float ax, float ay, float az, float bx, float by, float bz, float w, const float rgb[3],
                     int32_t mat, float shape = 0.0f) {
  Vec3 b = vec3_make(bx, by, bz);
  mdl_beam(vec3_make(ax, ay, az), &b, w, shape, rgb, mat);
}

// Keeps the model matrix of its scope: a nested part may turn and move freely.
struct MapFrame {
  Mat34 saved;
  MapFrame() : saved(mdl_matrix) {}
  ~MapFrame() { mdl_matrix = saved; }
};
