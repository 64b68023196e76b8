// A recording 2D backend for the interface kit: every rectangle and every glyph quad the kit
// draws is kept in order, so layout tests (and the text fuzz target) can check positions,
// colours and the text of each batch without a GL context. Header-only so the fuzz build can
// use it too.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ui/backend.h"
#include "ui/ui.h"

struct UiFakeGlyph {
  float x, y, side;
  int32_t glyph;     // from the texture coordinates
  float r, g, b, a;  // the batch colour when it was drawn
};

struct UiFakeOp {
  enum Kind { RECT, TEXT, POLY } kind;
  float x, y, w, h;        // RECT
  float r, g, b, a;        // RECT and POLY colour (POLY shaded: the first point's); TEXT: the colour set first in the batch
  std::vector<UiFakeGlyph> glyphs;  // TEXT
  // POLY: filled (a fan) or an outline, the points x0, y0, x1, y1 ..., and for a shaded fan the
  // colour of each point (r, g, b, a each).
  int32_t filled;
  std::vector<float> points;
  std::vector<float> point_colours;
  std::u16string text() const {  // TEXT: the characters the glyphs stand for
    std::u16string s;
    for (const UiFakeGlyph& q : glyphs) s.push_back(ui_glyph_char(q.glyph));
    return s;
  }
};

struct UiFake {
  std::vector<UiFakeOp> ops;
  bool in_batch = false;
  float colour[4] = {0, 0, 0, 0};
  int32_t uploads = 0;
  int32_t unbalanced = 0;  // batches begun inside a batch, glyphs or ends outside one

  std::vector<const UiFakeOp*> rects() const {
    std::vector<const UiFakeOp*> out;
    for (const UiFakeOp& o : ops)
      if (o.kind == UiFakeOp::RECT) out.push_back(&o);
    return out;
  }
  std::vector<const UiFakeOp*> polygons() const {
    std::vector<const UiFakeOp*> out;
    for (const UiFakeOp& o : ops)
      if (o.kind == UiFakeOp::POLY) out.push_back(&o);
    return out;
  }
  std::vector<const UiFakeOp*> texts() const {
    std::vector<const UiFakeOp*> out;
    for (const UiFakeOp& o : ops)
      if (o.kind == UiFakeOp::TEXT) out.push_back(&o);
    return out;
  }
  // The colour passes only: every ui_text call makes a shadow batch and then a colour batch.
  std::vector<const UiFakeOp*> colour_passes() const {
    std::vector<const UiFakeOp*> all = texts(), out;
    for (size_t i = 1; i < all.size(); i += 2) out.push_back(all[i]);
    return out;
  }
};

inline UiFake ui_fake_state;

inline void ui_fake_rect(float x, float y, float w, float h, float r, float g, float b, float a) {
  if (ui_fake_state.in_batch) ui_fake_state.unbalanced++;
  UiFakeOp o{UiFakeOp::RECT, x, y, w, h, r, g, b, a, {}, 0, {}, {}};
  ui_fake_state.ops.push_back(std::move(o));
}
inline void ui_fake_text_begin() {
  if (ui_fake_state.in_batch) ui_fake_state.unbalanced++;
  ui_fake_state.in_batch = true;
  UiFakeOp o{UiFakeOp::TEXT, 0, 0, 0, 0, -1, -1, -1, -1, {}, 0, {}, {}};
  ui_fake_state.ops.push_back(std::move(o));
}
inline void ui_fake_text_colour(float r, float g, float b, float a) {
  if (!ui_fake_state.in_batch) ui_fake_state.unbalanced++;
  float* c = ui_fake_state.colour;
  c[0] = r, c[1] = g, c[2] = b, c[3] = a;
  UiFakeOp& o = ui_fake_state.ops.back();
  if (o.kind == UiFakeOp::TEXT && o.r < 0) o.r = r, o.g = g, o.b = b, o.a = a;
}
inline void ui_fake_glyph(float x, float y, float side, float u0, float v0, float u1, float v1) {
  if (!ui_fake_state.in_batch) {
    ui_fake_state.unbalanced++;
    return;
  }
  int32_t col = (int32_t)(u0 * 16.0f + 0.5f), row = (int32_t)(v0 * 16.0f + 0.5f);
  const float* c = ui_fake_state.colour;
  ui_fake_state.ops.back().glyphs.push_back({x, y, side, row * 16 + col, c[0], c[1], c[2], c[3]});
}
inline void ui_fake_text_end() {
  if (!ui_fake_state.in_batch) ui_fake_state.unbalanced++;
  ui_fake_state.in_batch = false;
}
inline uint32_t ui_fake_atlas_upload(const uint8_t*) {
  ui_fake_state.uploads++;
  return 77;
}

inline void ui_fake_polygon(const float* xy, int32_t n, int32_t filled, float r, float g, float b, float a) {
  UiFakeOp o{UiFakeOp::POLY, 0, 0, 0, 0, r, g, b, a, {}, filled, std::vector<float>(xy, xy + 2 * n), {}};
  ui_fake_state.ops.push_back(std::move(o));
}
inline void ui_fake_polygon_shaded(const float* xy, const float* rgba, int32_t n) {
  UiFakeOp o{UiFakeOp::POLY, 0, 0, 0, 0, rgba[0], rgba[1], rgba[2], rgba[3], {}, 1,
             std::vector<float>(xy, xy + 2 * n), std::vector<float>(rgba, rgba + 4 * n)};
  ui_fake_state.ops.push_back(std::move(o));
}

// The extent of a drawn line of text in pixels: from its pen's start to its last advance, one
// line (1.2 of the size) high from the top of its line.
struct UiFakeBox {
  float l, t, r, b;
};
inline UiFakeBox ui_fake_ink(const UiFakeOp& o) {
  UiFakeBox k{1e9f, 1e9f, -1e9f, -1e9f};
  for (const UiFakeGlyph& g : o.glyphs) {
    float size = g.side * 46.0f / 64.0f, pen = g.x + size * 4.0f / 46.0f, top = g.y + size * 2.0f / 46.0f;
    k.l = k.l < pen ? k.l : pen, k.t = k.t < top ? k.t : top;
    float right = pen + (float)ui_glyph_advance[g.glyph] * size / 46.0f, bottom = top + 1.2f * size;
    k.r = k.r > right ? k.r : right, k.b = k.b > bottom ? k.b : bottom;
  }
  return k;
}

// Without polygons: what the kit draws with them (circles, the speech tails) is left out.
inline const UiBackend ui_fake_backend = {ui_fake_rect,  ui_fake_text_begin,  ui_fake_text_colour,
                                          ui_fake_glyph, ui_fake_text_end,    ui_fake_atlas_upload,
                                          nullptr,       nullptr};
inline const UiBackend ui_fake_backend_polygons = {ui_fake_rect,     ui_fake_text_begin,   ui_fake_text_colour,
                                                   ui_fake_glyph,    ui_fake_text_end,     ui_fake_atlas_upload,
                                                   ui_fake_polygon,  ui_fake_polygon_shaded};

// Puts the fake in place of the GL backend with nothing recorded; with polygons, outlines and
// fans are recorded too.
// The recording backend in place, and an interface frame begun for what the test draws first.
inline void ui_fake_install(bool polygons = false) {
  ui_fake_state = UiFake{};
  ui_backend = polygons ? &ui_fake_backend_polygons : &ui_fake_backend;
  ui_click_frame_begin();
}
// A new frame of the recording: what was drawn since the last one is the frame the player sees
// (the kit's last frame drawn, whose stacking takes the next click and whose windows the keys),
// and the next one begins.
inline void ui_fake_clear() {
  ui_fake_state.ops.clear();
  ui_click_frame_end();
  ui_click_frame_begin();
}
// A frame that draws just these windows, in this order (the last one on top), and ends: the keys
// go to them from now on, for a test of a window's own keys.
inline void ui_fake_windows_drawn(std::initializer_list<UiWindow*> windows) {
  ui_fake_clear();
  for (UiWindow* w : windows) ui_window_drawn(w);
  ui_fake_clear();
}
