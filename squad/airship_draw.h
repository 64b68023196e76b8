// Drawing helpers the airship base pages share: texts by language-block position and catalogue
// slot, rectangles and panels in interface units, a cell of the emblem picker and a line fitted to
// a width.
#pragma once
#include <cstdint>

#include "data/datafile.h"
#include "net/catalogue.h"
#include "squad/roster_draw.h"
#include "ui/ui.h"

inline const char16_t* base_lt(int32_t at) { return at >= 0 && at < 39074 ? data_text + at : u""; }
inline const char16_t* base_cat(int32_t slot) { return slot >= 0 && slot < CATALOG_SLOTS ? catalog_text[slot] : u""; }
inline void base_fill(float x, float y, float w, float h, float r, float g, float b, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, r, g, b, a);
}
// A panel in units, recorded as drawn where its caller draws it.
inline void base_panel(float x, float y, float w, float h, float alpha = 0.92f, UiSite site = UI_HERE) {
  float s = ui_scale;
  ui_panel(x * s, y * s, w * s, h * s, alpha, site);
}
// One 46-unit cell of the shipyard's emblem picker at (x, y) units: the shape (0..7) in the colour
// (0..6), or the label where one is given (no emblem); 1 on the frame it takes the click.
int32_t base_emblem_cell(float x, float y, bool chosen, int32_t shape, int32_t colour, const char16_t* label,
                         UiSite site = UI_HERE);
// One line shrunk from size by 0.5 (not below floor) until it fits width.
inline void base_fit_text(float x, float y, float size, float floor, float width, const char16_t* t, const float* c,
                          int32_t align = 0) {
  roster_text(x, y, roster_fit(t, size, floor, width), t, c, 1.0f, align);
}
