// What the world panel tests read back from the recording backend: each text drawn with the
// place and size it was drawn at (interface units on a 1920 x 1080 screen at scale 1), found by
// how it begins; and clicks at a point.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/input.h"
#include "core/math.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/pump.h"
#include "support/catalogue_file.h"
#include "support/ui_fake.h"

struct DrawnText {
  float x, y, size;  // where ui_text was asked to draw it (left edge, top)
  std::u16string text;
  float r, g, b;
};

// Every text of the frame, in drawing order (the colour pass of each).
inline std::vector<DrawnText> panel_texts() {
  std::vector<DrawnText> out;
  for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
    if (o->glyphs.empty()) continue;
    const UiFakeGlyph& g = o->glyphs[0];
    float size = g.side * 46.0f / 64.0f;
    out.push_back({g.x + size * 4.0f / 46.0f, g.y + size * 2.0f / 46.0f, size, o->text(), o->r, o->g, o->b});
  }
  return out;
}

// The first text that begins with the prefix.
inline std::optional<DrawnText> panel_text(const std::u16string& prefix) {
  for (const DrawnText& t : panel_texts())
    if (t.text.rfind(prefix, 0) == 0) return t;
  return std::nullopt;
}

inline std::u16string cat16(int32_t slot) { return catalog_text[slot]; }
inline std::u16string lang16(int32_t byte_at) { return data_text + byte_at / 2; }

// The interface on a 1920 x 1080 screen at scale 1 with a 10-pixel glyph advance, the recording
// backend in place, the content's English texts and the sent messages captured.
inline void panel_probe_setup() {
  test_load_content_language("en");
  ui_fake_install();
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
  screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
  mouse_x = mouse_y = -100;
  input_click = 0;
  net_test_capture = 1;
  net_test_sent_count = 0;
}

inline void panel_press(float x, float y) {
  mouse_x = (int32_t)x, mouse_y = (int32_t)y;
  input_click = 1;
}

inline std::vector<uint8_t> sent_message() { return std::vector<uint8_t>(net_test_sent, net_test_sent + net_test_sent_length); }

// The first cell in square rings around the origin out to radius r that fits (0, 0 when none does).
inline bool panel_find_cell(int32_t r, const std::function<bool(int32_t, int32_t)>& fits, int32_t* ox, int32_t* oy) {
  *ox = *oy = 0;
  for (int32_t ring = 1; ring <= r; ring++)
    for (int32_t dy = -ring; dy <= ring; dy++)
      for (int32_t dx = -ring; dx <= ring; dx++) {
        if (math_iabs(dx) != ring && math_iabs(dy) != ring) continue;
        if (fits(dx, dy)) return *ox = dx, *oy = dy, true;
      }
  return false;
}
