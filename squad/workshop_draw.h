// Drawing helpers the workshop's pages share: texts by position, panels, card frames, the
// preview area and the "+" marks of upgrade levels, all in interface units.
#pragma once
#include <cstdint>

#include "data/datafile.h"
#include "net/catalogue.h"
#include "squad/roster_draw.h"
#include "ui/ui.h"

inline const char16_t* ws_txt(int32_t at) { return data_text + at; }
inline const char16_t* ws_cat(int32_t slot) {
  return slot >= 0 && slot < CATALOG_SLOTS ? catalog_text[slot] : u"";
}
inline constexpr float ws_accent[3] = {1.0f, 0.78f, 0.35f};
inline constexpr float ws_good[3] = {0.5f, 0.95f, 0.55f};

inline void ws_fill(float x, float y, float w, float h, float r, float g, float b, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, r, g, b, a);
}
// A panel in units, recorded as drawn where its caller draws it.
inline void ws_panel(float x, float y, float w, float h, UiSite site = UI_HERE) {
  float s = ui_scale;
  ui_panel(x * s, y * s, w * s, h * s, 0.92f, site);
}
// A frame of thickness t inside the rectangle.
inline void ws_frame(float x, float y, float w, float h, float t, float a) {
  ws_fill(x, y, w, t, 0.45f, 0.75f, 1.0f, a);
  ws_fill(x, y + h - t, w, t, 0.45f, 0.75f, 1.0f, a);
  ws_fill(x, y, t, h, 0.45f, 0.75f, 1.0f, a);
  ws_fill(x + w - t, y, t, h, 0.45f, 0.75f, 1.0f, a);
}
// Text fitted into width from size down to floor.
inline void ws_text_fit(float x, float y, float size, float floor, float width, const char16_t* t, const float* c,
                        int32_t align) {
  roster_text(x, y, roster_fit(t, size, floor, width), t, c, 1.0f, align);
}
// One "+" per upgrade level along the card's top-left corner.
inline void ws_level_marks(float x, float y, int32_t level) {
  for (int32_t k = 0; k < level && k < 8; k++) roster_text(x + 14.0f + 16.0f * (float)k, y + 4.0f, 20.0f, u"+", ws_accent, 1.0f, 0);
}
