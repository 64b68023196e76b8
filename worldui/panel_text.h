// What the cell panel and the object dialog share for their texts: one line built on the stack
// from catalogue texts, language texts and numbers (never past its buffer), and text drawn at
// interface units, shrunk to a width where the layout asks for it.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "ui/ui.h"
#include "worldui/world_panels.h"

namespace wpanel {

inline const char16_t* cat(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }
// A language-block text by its byte position.
inline const char16_t* lang(int32_t byte_at) { return data_text + byte_at / 2; }

// One line of text, appended piece by piece; a piece that does not fit is cut, never written
// past the buffer.
struct Line {
  char16_t b[WUI_TEXT_UNITS];
  char16_t* p;
  char16_t* end;
  Line() : p(b), end(b + WUI_TEXT_UNITS) { b[0] = 0; }
  Line& add(const char16_t* t) {
    p = wstr_copy_bounded(p, end, t);
    return *this;
  }
  Line& num(int32_t v) {
    p = fmt_int_bounded(p, end, v);
    return *this;
  }
  // The number in the highlight colour when it exceeds the limit (the price cannot be paid).
  Line& checked(int32_t v, int32_t limit) {
    if (end - p < 16) return *this;
    p = ui_append_checked_number(p, v, limit);
    return *this;
  }
  // A duration in whole seconds with the catalogue's unit words.
  Line& duration(int32_t seconds) {
    char16_t d[3 * CATALOG_SLOT_UNITS + 40];
    fmt_duration(d, seconds < 0 ? 0 : seconds);
    return add(d);
  }
  // The distance and direction of a cell offset.
  Line& direction(int32_t dx, int32_t dy) {
    char16_t d[2 * CATALOG_SLOT_UNITS + 32];
    d[0] = 0;
    wui_direction_text(d, dx, dy);
    return add(d);
  }
  const char16_t* text() const { return b; }
};

// Width of a text in units at a size in units.
inline float width_of(float size, const char16_t* t) { return ui_text_width(size * ui_scale, t) / ui_scale; }

// The size, lowered by 0.5 from start while the text is wider than width, to floor at the least.
inline float fit_size(const char16_t* t, float start, float floor, float width) {
  float size = start;
  while (size > floor && width_of(size, t) > width) size -= 0.5f;
  return size;
}

// Text at (x, y) units; align 0 left, 1 centred.
inline void text_at(float x, float y, float size, const char16_t* t, const float* rgb, float alpha, int32_t align) {
  float s = ui_scale;
  ui_text(x * s, y * s, size * s, t, rgb[0], rgb[1], rgb[2], alpha, align);
}

// The colours of the world panels' texts.
constexpr float TITLE[3] = {1.0f, 0.86f, 0.55f};
constexpr float NORMAL[3] = {0.86f, 0.91f, 0.96f};
constexpr float DIM[3] = {0.6f, 0.67f, 0.74f};
constexpr float GREY[3] = {0.45f, 0.48f, 0.52f};
constexpr float GOOD[3] = {0.55f, 1.0f, 0.62f};
constexpr float WARN[3] = {1.0f, 0.48f, 0.38f};
constexpr float INFO[3] = {0.62f, 0.85f, 1.0f};

// Where a dialog at the bottom of the WORLD screen stands: between the chat's column at the left,
// which ends at 514, and the right-hand column from W - 420, 10 units clear of each, since both
// reach down beside it and take their clicks first. It keeps its width and the screen's centre
// while it fits there, moves over as little as it must, and narrows to the room between the two
// columns where it is wider than that (on the narrower screens).
struct BottomDialog {
  float X;  // the centre
  float w;  // the width, at most the dialog's own
  // The dialog's own width: a narrowed dialog scales the offsets and widths of its buttons.
  float full;
  bool narrow() const { return w < full; }
};
inline BottomDialog bottom_dialog_place(float W, float width) {
  const float left = 514.0f + 10.0f, right = W - (float)WUI_PANEL_X_FROM_RIGHT - 10.0f;
  float w = math_fmin(width, math_fmax(0.0f, right - left));
  float X = math_fmin(math_fmax(W / 2.0f, left + w / 2.0f), right - w / 2.0f);
  return BottomDialog{X, w, width};
}

// x - y on the wrapping cell axis.
inline int32_t axis_delta(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }

}  // namespace wpanel
