// The air combat's head-up display: what air_draw_hud (hud.cpp) and the markers and instruments
// that follow objects of the world (markers.cpp) share. Positions are window pixels unless a
// name says units; a design unit is ui_scale pixels.
#pragma once
#include <cstdint>

#include "aircombat/scene.h"
#include "core/math.h"

enum { AIR_LABELS = 48 };

// One label placed this frame: x centre, y top, half width and height, in pixels.
struct AirLabelRect {
  float x, y, half_w, h;
};
extern AirLabelRect air_label_rects[AIR_LABELS];
extern int32_t air_label_count;  // rectangles placed this frame (reset by air_draw_hud)

// What the incoming-missile scan of the frame found: how many missiles home on (or have
// committed to) the own ship, and the nearest of them (-1 none) with its distance.
struct AirIncoming {
  int32_t count;
  int32_t nearest;
  float nearest_dist;
};
extern AirIncoming air_incoming;

// ---- drawing routines (pixels) ----
void air_hud_triangle(float x0, float y0, float x1, float y1, float x2, float y2, float r, float g, float b, float a);
// Four corner brackets of the box centred (cx, cy) with half sizes hw, hh: each corner a bar
// arm x thick across and thick x arm down, flush with the corner.
void air_hud_brackets(float cx, float cy, float hw, float hh, float thick, float arm, float r, float g, float b,
                      float a);
// A triangle pointing along the angle: its base (1.2 w wide) centred len past (x, y), its tip w
// further on.
void air_hud_arrow(float x, float y, float angle, float len, float w, float r, float g, float b, float a);
// Where an arrow to something off screen at the bearing stands: the bearing clamped to +-2.25,
// the point on an ellipse of f times the screen around its centre, never above 72 units.
void air_hud_edge_point(float bearing, float f, float* x, float* y, float* angle);
// 1 when the label's rectangle overlaps none placed this frame; it is then placed (while fewer
// than 48 are). size in pixels.
int32_t air_label_place(float x, float y, float size, const char16_t* text);
// 1 when the arena point lies in front of the camera and inside the window (pixels out).
int32_t air_hud_project(Vec3 p, float* sx, float* sy);

// ---- queries ----
// 1 when a live hostile ship within gun range lies in the own ship's sights and in sight.
int32_t air_enemy_in_sights();
// 1 when the ship may be shown: always outside cave arenas of more than two ships; there only
// for 3 s after the cave radar saw it and in the last 3 s of every 15 s.
int32_t air_ship_revealed(int32_t slot);

// ---- the steps air_draw_hud calls (units from ui_scale, W and H the screen in units) ----
void air_draw_pickup_hud();
void air_draw_cave_map();
// A pickup or ability icon centred at (x, y), size across, all in pixels.
void air_draw_kind_icon(float x, float y, float size, int32_t kind, float alpha);
void air_draw_ship_outline(int32_t slot, float r, float g, float b, float a);
// The crosshair and hit marker, the lead reticle, the ship markers and the incoming missiles
// (fills air_incoming).
void air_draw_markers();
