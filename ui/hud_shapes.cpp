// The head-up displays' outlines, polygons and fans: each a fixed-size point list handed to the
// 2D backend in one call (no allocation in the frame).
#include "ui/hud_shapes.h"

#include "core/math.h"
#include "ui/backend.h"

// xy must have room for 2 * n floats. With n = 4, a0 = 0 and step = pi / 2 the points run right,
// bottom, left, top.
void ui_ring_points(float* xy, int32_t n, float cx, float cy, float rx, float ry, float a0, float step) {
  for (int32_t i = 0; i < n; i++) {
    float a = a0 + (float)i * step;
    xy[2 * i] = cx + rx * math_cos(a);
    xy[2 * i + 1] = cy + ry * math_sin(a);
  }
}

void ui_line_loop(const float* xy, int32_t n, float r, float g, float b, float a) {
  // A backend without a polygon entry drops the shape silently.
  if (n < 2 || n > UI_SHAPE_POINTS_MAX || !ui_backend->polygon) return;
  // The 0 asks for the outline; ui_polygon passes 1 for the filled shape.
  ui_backend->polygon(xy, n, 0, r, g, b, a);
}

void ui_polygon(const float* xy, int32_t n, float r, float g, float b, float a) {
  if (n < 3 || n > UI_SHAPE_POINTS_MAX || !ui_backend->polygon) return;
  ui_backend->polygon(xy, n, 1, r, g, b, a);
}

void ui_fan(float cx, float cy, const float* rim_xy, int32_t n, const float* centre_rgba, const float* rim_rgba) {
  if (n < 2 || n > UI_SHAPE_POINTS_MAX || !ui_backend->polygon_shaded) return;
  // The centre goes in front of the rim, hence one extra slot: n = 128 fills 129 points.
  float xy[2 * (UI_SHAPE_POINTS_MAX + 1)];
  float rgba[4 * (UI_SHAPE_POINTS_MAX + 1)];
  xy[0] = cx;
  xy[1] = cy;
  for (int32_t k = 0; k < 4; k++) rgba[k] = centre_rgba[k];
  // Rim point i becomes point i + 1, so i = 0 writes xy[2], xy[3] and rgba[4] to rgba[7].
  for (int32_t i = 0; i < n; i++) {
    xy[2 * i + 2] = rim_xy[2 * i];
    xy[2 * i + 3] = rim_xy[2 * i + 1];
    for (int32_t k = 0; k < 4; k++) rgba[4 * i + 4 + k] = rim_rgba[k];
  }
  ui_backend->polygon_shaded(xy, rgba, n + 1);
}
