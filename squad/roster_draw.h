// Drawing helpers the roster screen and the soldier pages share: interface-unit text with a
// shrink-to-fit size, the mouse test in units, the click tone and the two text colours.
#pragma once
#include <cstdint>

#include "app/input.h"
#include "sound/sound.h"
#include "ui/ui.h"

inline constexpr float roster_white[3] = {0.92f, 0.95f, 1.0f};
inline constexpr float roster_dim[3] = {0.55f, 0.6f, 0.65f};

inline void roster_click_tone() { snd_tone(800.0f, 1000.0f, 0.06f, 0.12f, 2); }

// The mouse lies in the control's click area, a rectangle in interface units.
inline bool roster_mouse_in(float x, float y, float w, float h, UiSite site = UI_HERE) {
  return ui_mouse_in(x, y, w, h, site) != 0;
}

// The size, stepped down from size by 0.5 (not below floor), at which the text fits width.
inline float roster_fit(const char16_t* t, float size, float floor, float width) {
  while (size > floor && ui_text_width(size, t) > width) size -= 0.5f;
  return size;
}

// One line of text at (x, y) and size in interface units.
inline void roster_text(float x, float y, float size, const char16_t* t, const float* c, float a, int32_t align) {
  float s = ui_scale;
  ui_text(x * s, y * s, size * s, t, c[0], c[1], c[2], a, align);
}
