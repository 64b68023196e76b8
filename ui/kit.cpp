// The widget kit: the theme colour filter, filled rectangles, framed and flat panels, rivets,
// buttons with the click latch, and the vertical shift of layouts taller than the screen.
#include "app/app_main.h"
#include "app/input.h"
#include "core/math.h"
#include "sound/sound.h"
#include "ui/backend.h"
#include "ui/item_preview.h"
#include "ui/ui.h"

int32_t ui_hover = 0;
int32_t ui_y_offset = 0;
int32_t ui_theme = 1;
int32_t ui_panel_solid = 0;

void ui_kit_reset() {
  ui_backend = &ui_backend_gl;
  ui_hover = 0;
  ui_y_offset = 0;
  ui_theme = 1;
  ui_panel_solid = 0;
  ui_hint_text = nullptr;
  ui_hint_x = ui_hint_y = 0.0f;
  ui_settings_open = 0;
  ui_item_preview_count = 0;
  ui_wrap_measure_only = 0;
  ui_click_areas_reset();
}

void ui_theme_color(float* r, float* g, float* b) {
  if (ui_theme == 0) return;
  float r0 = *r, g0 = *g, b0 = *b;
  if (b0 > r0 + 0.08f && b0 >= 0.8f * g0) {
    // The blue palette turns amber.
    *r = b0;
    *g = 0.82f * g0;
    *b = 1.1f * math_fmin(r0, 0.5f * g0);
  } else if (r0 > 0.9f && g0 > 0.9f && b0 > 0.9f) {
    // Near white turns warm white.
    *g = g0 * 0.96f;
    *b = b0 * 0.86f;
  }
}

void ui_fill_rect(float x, float y, float w, float h, float r, float g, float b, float a) {
  ui_theme_color(&r, &g, &b);
  ui_backend->rect(x, y + (float)ui_y_offset, w, h, r, g, b, a);
}

void ui_fill_rect_as_is(float x, float y, float w, float h, float r, float g, float b, float a) {
  ui_backend->rect(x, y + (float)ui_y_offset, w, h, r, g, b, a);
}

void ui_rivet(float x, float y, float alpha) {
  float s = ui_scale;
  ui_fill_rect(x - 3.0f * s, y - 3.0f * s, 6.0f * s, 6.0f * s, 0.4f, 0.28f, 0.1f, alpha);
  // The light square towards the upper left.
  ui_fill_rect(x - 2.0f * s, y - 2.0f * s, 3.0f * s, 3.0f * s, 1.0f, 0.86f, 0.5f, alpha);
}

void ui_panel(float x, float y, float w, float h, float alpha, UiSite site) {
  if (ui_theme != 0) ui_claim_framed_clicks(x, y, w, h, site);
  else ui_claim_clicks(x, y, w, h, site);
  ui_tip_panel(x, y, w, h, alpha);
}

void ui_tip_panel(float x, float y, float w, float h, float alpha) {
  float s = ui_scale;
  float A = ui_panel_solid ? 1.0f : alpha;
  if (ui_theme == 0) {
    ui_fill_rect(x, y, w, h, 0.02f, 0.04f, 0.06f, A);
    ui_fill_rect(x, y, w, 2.0f * s, 0.2f, 0.7f, 0.85f, 0.8f);
    ui_fill_rect(x, y + h - s, w, s, 0.2f, 0.7f, 0.85f, 0.25f);
    return;
  }
  ui_fill_rect(x, y, w, h, 0.075f, 0.052f, 0.035f, A);
  // Scan lines every 9 units, kept clear of the borders.
  for (float sy = y + 8.0f * s; sy < y + h - 6.0f * s; sy += 9.0f * s) {
    ui_fill_rect(x + 4.0f * s, sy, w - 8.0f * s, s, 0.1f, 0.07f, 0.045f, 0.45f * A);
  }
  float t = 2.5f * s;
  ui_fill_rect(x, y, w, t, 0.82f, 0.62f, 0.27f, A);
  ui_fill_rect(x, y + h - t, w, t, 0.42f, 0.29f, 0.11f, A);
  ui_fill_rect(x, y, t, h, 0.66f, 0.48f, 0.19f, A);
  ui_fill_rect(x + w - t, y, t, h, 0.55f, 0.39f, 0.15f, A);
  if (w > 60.0f * s && h > 30.0f * s) {
    ui_fill_rect(x + 6.0f * s, y + 6.0f * s, w - 12.0f * s, s, 0.85f, 0.66f, 0.3f, 0.35f * A);
    ui_fill_rect(x + 6.0f * s, y + h - 7.0f * s, w - 12.0f * s, s, 0.85f, 0.66f, 0.3f, 0.25f * A);
    ui_rivet(x + 8.0f * s, y + 8.0f * s, A);
    ui_rivet(x + w - 8.0f * s, y + 8.0f * s, A);
    ui_rivet(x + 8.0f * s, y + h - 8.0f * s, A);
    ui_rivet(x + w - 8.0f * s, y + h - 8.0f * s, A);
  }
}

static bool button_rivets(float w, float h) { return ui_theme != 0 && h > 26.0f && w > 60.0f; }

float ui_button_label_room(float w, float h) {
  // The label keeps 6 units clear of the rivets (which reach 10 units in from each end), or of
  // the edges of a button without them.
  return w - (button_rivets(w, h) ? 32.0f : 12.0f);
}

float ui_button_label_size(float w, float h, const char16_t* label, float size) {
  float room = ui_button_label_room(w, h), label_w = ui_text_width(size, label);
  if (room <= 0.0f || label_w <= room) return size;
  // A label wider than its room is drawn as much smaller as it must be, so that no button's text
  // runs onto its frame in either language, but never past reading: below the least size it
  // keeps that size and the layout must give it room.
  return math_fmax(math_fmin(size, UI_LABEL_LEAST), size * room / label_w);
}

int32_t ui_button_holds(float w, float h, const char16_t* label, float size) {
  float least = math_fmin(size, UI_LABEL_LEAST);
  return ui_text_width(least, label) <= ui_button_label_room(w, h);
}

// A button known by its label (which 0) or by the number which (a field whose text changes).
static int32_t button(float x, float y, float w, float h, const char16_t* label, uint32_t which, int32_t enabled,
                      float size, UiSite site) {
  float s = ui_scale;
  float X = x * s, Y = y * s, W = w * s, H = h * s;
  ui_click_takes_next = enabled ? 1 : 0;
  int32_t hovered = which ? ui_mouse_in_one_of(x, y, w, h, which, site) : ui_mouse_in_labelled(x, y, w, h, label, site);
  if (hovered && enabled) ui_hover = 1;
  float label_r, label_g, label_b, label_a;
  bool rivets = button_rivets(w, h);
  float label_size = ui_button_label_size(w, h, label, size);
  if (ui_theme != 0) {
    if (enabled) {
      ui_fill_rect(X, Y, W, H, 0.2f, 0.13f, 0.06f, 0.95f);
    } else {
      ui_fill_rect(X, Y, W, H, 0.09f, 0.07f, 0.045f, 0.95f);
    }
    if (hovered && enabled) ui_fill_rect(X, Y, W, H, 0.62f, 0.42f, 0.13f, 0.42f);
    float e = enabled ? 0.9f : 0.35f;
    float t = 1.5f * s;
    ui_fill_rect(X, Y, W, t, 0.9f, 0.7f, 0.3f, e);
    ui_fill_rect(X, Y + H - t, W, t, 0.4f, 0.27f, 0.1f, e);
    ui_fill_rect(X, Y, t, H, 0.7f, 0.5f, 0.2f, e);
    ui_fill_rect(X + W - t, Y, t, H, 0.55f, 0.38f, 0.14f, e);
    if (rivets) {
      float ra = enabled ? 1.0f : 0.4f;
      ui_rivet((x + 7.0f) * s, Y + H / 2.0f, ra);
      ui_rivet((x + w) * s - 7.0f * s, Y + H / 2.0f, ra);
    }
    label_r = 1.0f;
    label_g = 0.9f;
    label_b = 0.66f;
    label_a = enabled ? 1.0f : 0.45f;
  } else {
    if (enabled) {
      ui_fill_rect(X, Y, W, H, 0.04f, 0.16f, 0.2f, 0.9f);
    } else {
      ui_fill_rect(X, Y, W, H, 0.03f, 0.05f, 0.06f, 0.9f);
    }
    if (hovered && enabled) ui_fill_rect(X, Y, W, H, 0.12f, 0.5f, 0.6f, 0.6f);
    ui_fill_rect(X, Y, 3.0f * s, H, 0.3f, 0.95f, 1.0f, enabled ? 1.0f : 0.25f);
    label_r = label_g = label_b = 1.0f;
    label_a = enabled ? 1.0f : 0.4f;
  }
  float ls = label_size * s;
  ui_text(X + W / 2.0f, Y + (H - 1.2f * ls) / 2.0f, ls, label, label_r, label_g, label_b, label_a, 1);
  // A disabled button leaves the click for whatever is drawn after it.
  if (hovered && enabled && input_click) {
    input_click = 0;
    snd_tone(800.0f, 1000.0f, 0.06f, 0.12f, 2);
    return 1;
  }
  return 0;
}

int32_t ui_button(float x, float y, float w, float h, const char16_t* label, int32_t enabled, float size,
                  UiSite site) {
  return button(x, y, w, h, label, 0, enabled, size, site);
}

int32_t ui_field(float x, float y, float w, float h, const char16_t* shown, uint32_t which, int32_t enabled, float size,
                 UiSite site) {
  return button(x, y, w, h, shown, which ? which : 1, enabled, size, site);
}

void ui_set_tall_offset(float design_height) {
  int32_t old_offset = ui_y_offset;
  int32_t offset = 0;
  if (design_height > 1080.0f) {
    // Negative: the layout moves up by the part that does not fit on the screen.
    float h = (float)screen_h;
    offset = math_trunc_int(h - h * design_height / 1080.0f);
  }
  ui_y_offset = offset;
  // Hit tests are made in unshifted coordinates, so the mouse moves the other way.
  int64_t y = (int64_t)mouse_y + old_offset - offset;
  mouse_y = y > INT32_MAX ? INT32_MAX : y < INT32_MIN ? INT32_MIN : (int32_t)y;
}
