// What the WORLD scene's model tests share: the count and bounding box of what a drawer emits,
// and the instances of one colour among them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "render/model_kit.h"

// The count and the bounding box (centre +- the rotated half extents) of what f emits, as
// "count [lo x y z]..[hi x y z]" ("0" for nothing): a slip in a size, an offset or a loop bound
// changes it.
inline std::string world_scene_test_emitted(const std::function<void()>& f) {
  mdl_begin_frame();
  f();
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    const Instance& in = mdl_instances[i];
    const float* rows[3] = {in.r0, in.r1, in.r2};
    for (int32_t a = 0; a < 3; a++) {
      float e = 0.0f;
      for (int32_t k = 0; k < 3; k++) e += (rows[a][k] < 0.0f ? -rows[a][k] : rows[a][k]) * in.ih[k];
      lo[a] = lo[a] < rows[a][3] - e ? lo[a] : rows[a][3] - e;
      hi[a] = hi[a] > rows[a][3] + e ? hi[a] : rows[a][3] + e;
    }
  }
  char s[160];
  if (mdl_instance_count == 0) return "0";
  std::snprintf(s, sizeof s, "%d [%.3f %.3f %.3f]..[%.3f %.3f %.3f]", mdl_instance_count, lo[0], lo[1], lo[2], hi[0],
                hi[1], hi[2]);
  return s;
}

// How many instances of the last drawing have exactly this colour.
inline int32_t world_scene_test_count_colour(float r, float g, float b) {
  int32_t n = 0;
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    const float* c = mdl_instances[i].ic;
    n += c[0] == r && c[1] == g && c[2] == b ? 1 : 0;
  }
  return n;
}
