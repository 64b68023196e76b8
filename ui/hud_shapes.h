// The shapes the real-time modes' head-up displays draw beyond rectangles and text: closed
// outlines, filled convex polygons and soft fans, in window pixels through the 2D backend, so
// that the race, the factory and air combat draw them without a GL call of their own and the
// recording backend of the tests sees them.
#pragma once
#include <cstdint>

// The most points one shape takes; a shape with more (or fewer than it needs) draws nothing.
enum { UI_SHAPE_POINTS_MAX = 128 };

// Writes n points of an ellipse around (cx, cy) into xy (x0, y0, x1, y1 ...): point i lies at
// the angle a = a0 + i * step, at (cx + rx * cos a, cy + ry * sin a); y grows down the screen,
// so growing angles turn clockwise. A circle is rx = ry; a full ring of n points has
// step = 2 pi / n, a fan's closed rim n + 1 points.
void ui_ring_points(float* xy, int32_t n, float cx, float cy, float rx, float ry, float a0, float step);
// A closed outline through n points (2 or more), one pixel wide.
void ui_line_loop(const float* xy, int32_t n, float r, float g, float b, float a);
// A filled convex polygon through n points (3 or more), in one colour.
void ui_polygon(const float* xy, int32_t n, float r, float g, float b, float a);
// A fan from the centre (cx, cy) over n rim points (2 or more): the colour blends from
// centre_rgba at the centre to rim_rgba at the rim (a disc, a soft blob fading to nothing, a
// sector of a gauge).
void ui_fan(float cx, float cy, const float* rim_xy, int32_t n, const float* centre_rgba, const float* rim_rgba);
