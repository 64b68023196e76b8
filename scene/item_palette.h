// What the item models share: the item palette (each colour with its surface) and the small
// emitters they are written with, in the item's frame.
#pragma once
#include <cstdint>

#include "render/model_kit.h"

namespace item_palette {

inline constexpr float DARK_METAL[3] = {0.07f, 0.07f, 0.08f};
inline constexpr float GUNMETAL[3] = {0.16f, 0.16f, 0.18f};
inline constexpr float STEEL[3] = {0.34f, 0.35f, 0.37f};
inline constexpr float BRIGHT_STEEL[3] = {0.5f, 0.52f, 0.55f};
inline constexpr float WOOD[3] = {0.3f, 0.17f, 0.08f};
inline constexpr float BRASS[3] = {0.7f, 0.55f, 0.2f};
inline constexpr float RUBBER[3] = {0.015f, 0.015f, 0.018f};
inline constexpr float RED[3] = {0.55f, 0.04f, 0.03f};

// Wood is grain and rubber matte; everything else worn metal.
inline int32_t material_of(const float* c) { return c == WOOD ? 10 : c == RUBBER ? 6 : 4; }

inline void box(float x, float y, float z, float hx, float hy, float hz, const float* c, float r = 0.012f) {
  mdl_box_at(x, y, z, hx, hy, hz, r, c, material_of(c));
}
inline void beam(float x0, float y0, float z0, float x1, float y1, float z1, float w, const float* c) {
  Vec3 a = vec3_make(x0, y0, z0), b = vec3_make(x1, y1, z1);
  mdl_beam(a, &b, w, 0.0f, c, material_of(c));
}
inline void glow(float x, float y, float z, float hx, float hy, float hz, float r, float g, float b, float gl) {
  mdl_glow_box_at(x, y, z, hx, hy, hz, r, g, b, gl);
}

}  // namespace item_palette
