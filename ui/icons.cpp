// Icon buttons with their count badge and hint bubble, the thirteen icons drawn from
// rectangles (the game ships no image files for them), and the labelled value bar.
#include "app/app_main.h"
#include "app/input.h"
#include "core/math.h"
#include "core/text.h"
#include "sound/sound.h"
#include "ui/ui.h"

const char16_t* ui_hint_text = nullptr;
float ui_hint_x = 0.0f;
float ui_hint_y = 0.0f;

namespace {

// One rectangle of an icon: its colour and its place in the 56-unit square.
struct IconRect {
  float r, g, b;
  int8_t x, y, w, h;
};

// 0: an airship: envelope, two tail fins, gondola with two windows
static const IconRect k_icon_0[] = {
    {0.8f, 0.86f, 0.9f, 14, 12, 28, 3},
    {0.8f, 0.86f, 0.9f, 12, 15, 32, 3},
    {0.8f, 0.86f, 0.9f, 10, 18, 36, 3},
    {0.8f, 0.86f, 0.9f, 10, 21, 36, 3},
    {0.8f, 0.86f, 0.9f, 10, 24, 36, 3},
    {0.8f, 0.86f, 0.9f, 12, 27, 32, 3},
    {0.8f, 0.86f, 0.9f, 16, 30, 24, 3},
    {0.6f, 0.7f, 0.78f, 44, 14, 4, 6},
    {0.6f, 0.7f, 0.78f, 44, 26, 4, 6},
    {0.95f, 0.75f, 0.35f, 20, 34, 16, 6},
    {0.2f, 0.2f, 0.2f, 24, 36, 2, 2},
    {0.2f, 0.2f, 0.2f, 30, 36, 2, 2},
};
// 1: two figures, a white one and a blue one behind it
static const IconRect k_icon_1[] = {
    {0.85f, 0.9f, 0.95f, 14, 14, 10, 10},
    {0.85f, 0.9f, 0.95f, 11, 26, 16, 14},
    {0.6f, 0.85f, 1.0f, 32, 18, 9, 9},
    {0.6f, 0.85f, 1.0f, 29, 29, 15, 12},
};
// 2: four stacked gold bars and a paper note with two lines
static const IconRect k_icon_2[] = {
    {1.0f, 0.8f, 0.3f, 14, 38, 22, 5},
    {0.55f, 0.4f, 0.1f, 14, 42, 22, 1},
    {1.0f, 0.8f, 0.3f, 16, 32, 22, 5},
    {0.55f, 0.4f, 0.1f, 16, 36, 22, 1},
    {1.0f, 0.8f, 0.3f, 14, 26, 22, 5},
    {0.55f, 0.4f, 0.1f, 14, 30, 22, 1},
    {1.0f, 0.8f, 0.3f, 16, 20, 22, 5},
    {0.55f, 0.4f, 0.1f, 16, 24, 22, 1},
    {0.85f, 0.9f, 0.95f, 32, 20, 12, 22},
    {0.3f, 0.4f, 0.45f, 34, 24, 8, 2},
    {0.3f, 0.4f, 0.45f, 34, 29, 8, 2},
};
// 3: a green map grid of 4 x 4 lines with two darker patches
static const IconRect k_icon_3[] = {
    {0.35f, 0.75f, 0.4f, 12, 12, 2, 32},
    {0.35f, 0.75f, 0.4f, 12, 12, 32, 2},
    {0.35f, 0.75f, 0.4f, 21, 12, 2, 32},
    {0.35f, 0.75f, 0.4f, 12, 21, 32, 2},
    {0.35f, 0.75f, 0.4f, 30, 12, 2, 32},
    {0.35f, 0.75f, 0.4f, 12, 30, 32, 2},
    {0.35f, 0.75f, 0.4f, 39, 12, 2, 32},
    {0.35f, 0.75f, 0.4f, 12, 39, 32, 2},
    {0.2f, 0.5f, 0.25f, 18, 30, 6, 6},
    {0.2f, 0.5f, 0.25f, 30, 18, 8, 5},
};
// 4: the rouble sign in gold
static const IconRect k_icon_4[] = {
    {1.0f, 0.8f, 0.3f, 16, 12, 5, 32},
    {1.0f, 0.8f, 0.3f, 16, 12, 16, 5},
    {1.0f, 0.8f, 0.3f, 30, 15, 5, 10},
    {1.0f, 0.8f, 0.3f, 16, 24, 16, 5},
    {1.0f, 0.8f, 0.3f, 11, 32, 20, 4},
};
// 5: a domed hall with a dark door, ground line and an orange flag
static const IconRect k_icon_5[] = {
    {0.8f, 0.86f, 0.9f, 19, 22, 18, 4},
    {0.8f, 0.86f, 0.9f, 15, 26, 26, 4},
    {0.8f, 0.86f, 0.9f, 13, 30, 30, 4},
    {0.8f, 0.86f, 0.9f, 12, 34, 32, 4},
    {0.8f, 0.86f, 0.9f, 11, 38, 34, 4},
    {0.8f, 0.86f, 0.9f, 11, 42, 34, 4},
    {0.12f, 0.2f, 0.26f, 21, 32, 14, 14},
    {0.5f, 0.58f, 0.64f, 27, 32, 2, 14},
    {0.6f, 0.7f, 0.78f, 7, 46, 42, 3},
    {0.7f, 0.76f, 0.8f, 27, 9, 2, 13},
    {0.95f, 0.6f, 0.1f, 29, 9, 11, 7},
};
// 6: a gold cup with two handles
static const IconRect k_icon_6[] = {
    {1.0f, 0.8f, 0.3f, 16, 12, 24, 17},
    {1.0f, 0.8f, 0.3f, 21, 29, 14, 5},
    {1.0f, 0.8f, 0.3f, 26, 34, 4, 8},
    {1.0f, 0.8f, 0.3f, 18, 42, 20, 4},
    {1.0f, 0.8f, 0.3f, 10, 15, 5, 12},
    {1.0f, 0.8f, 0.3f, 41, 15, 5, 12},
};
// 7: a cyan frame with a cross-hair, an orange and a green dot
static const IconRect k_icon_7[] = {
    {0.35f, 0.95f, 1.0f, 14, 14, 28, 3},
    {0.35f, 0.95f, 1.0f, 14, 14, 3, 29},
    {0.35f, 0.95f, 1.0f, 14, 40, 28, 3},
    {0.35f, 0.95f, 1.0f, 40, 14, 3, 29},
    {0.2f, 0.6f, 0.7f, 27, 18, 2, 21},
    {0.2f, 0.6f, 0.7f, 18, 27, 21, 2},
    {1.0f, 0.8f, 0.3f, 34, 20, 6, 6},
    {0.5f, 1.0f, 0.6f, 25, 25, 6, 6},
};
// 8: a boat with a red pennant over blue waves
static const IconRect k_icon_8[] = {
    {0.85f, 0.9f, 0.95f, 27, 10, 2, 22},
    {1.0f, 0.45f, 0.2f, 29, 10, 11, 7},
    {0.95f, 0.75f, 0.35f, 12, 30, 32, 6},
    {0.7f, 0.5f, 0.2f, 16, 36, 24, 3},
    {0.35f, 0.75f, 1.0f, 8, 42, 40, 2},
    {0.35f, 0.75f, 1.0f, 14, 47, 28, 2},
};
// 9: a fort: wall with four merlons, tower, dark gate, gold flag
static const IconRect k_icon_9[] = {
    {0.8f, 0.86f, 0.9f, 9, 31, 38, 13},
    {0.8f, 0.86f, 0.9f, 9, 26, 5, 5},
    {0.8f, 0.86f, 0.9f, 20, 26, 5, 5},
    {0.8f, 0.86f, 0.9f, 31, 26, 5, 5},
    {0.8f, 0.86f, 0.9f, 42, 26, 5, 5},
    {0.8f, 0.86f, 0.9f, 22, 16, 12, 15},
    {0.8f, 0.86f, 0.9f, 22, 12, 4, 4},
    {0.8f, 0.86f, 0.9f, 30, 12, 4, 4},
    {0.12f, 0.2f, 0.26f, 24, 35, 8, 9},
    {0.7f, 0.76f, 0.8f, 27, 4, 2, 8},
    {1.0f, 0.8f, 0.3f, 29, 4, 10, 6},
};
// 10: a grey gear with a green upward arrow in its hub
static const IconRect k_icon_10[] = {
    {0.8f, 0.86f, 0.9f, 22, 8, 12, 40},
    {0.8f, 0.86f, 0.9f, 8, 22, 40, 12},
    {0.8f, 0.86f, 0.9f, 12, 12, 9, 9},
    {0.8f, 0.86f, 0.9f, 35, 12, 9, 9},
    {0.8f, 0.86f, 0.9f, 12, 35, 9, 9},
    {0.8f, 0.86f, 0.9f, 35, 35, 9, 9},
    {0.8f, 0.86f, 0.9f, 16, 16, 24, 24},
    {0.12f, 0.2f, 0.26f, 20, 20, 16, 16},
    {0.4f, 1.0f, 0.55f, 26, 24, 4, 10},
    {0.4f, 1.0f, 0.55f, 23, 27, 10, 3},
    {0.4f, 1.0f, 0.55f, 24, 25, 8, 2},
};
// 11: an airship firing a projectile, with a green and a red marker
static const IconRect k_icon_11[] = {
    {0.8f, 0.86f, 0.9f, 10, 12, 26, 11},
    {0.8f, 0.86f, 0.9f, 8, 15, 30, 5},
    {0.7f, 0.5f, 0.3f, 17, 23, 12, 5},
    {0.85f, 0.9f, 0.95f, 30, 33, 14, 4},
    {1.0f, 0.35f, 0.2f, 44, 34, 4, 2},
    {1.0f, 0.7f, 0.3f, 24, 35, 6, 2},
    {0.5f, 0.5f, 0.5f, 14, 38, 10, 3},
    {0.3f, 0.9f, 0.5f, 36, 40, 3, 6},
    {1.0f, 0.4f, 0.3f, 6, 40, 3, 6},
};
// 12: a gold gear (settings)
static const IconRect k_icon_12[] = {
    {1.0f, 0.8f, 0.3f, 23, 8, 10, 40},
    {1.0f, 0.8f, 0.3f, 8, 23, 40, 10},
    {1.0f, 0.8f, 0.3f, 12, 12, 8, 8},
    {1.0f, 0.8f, 0.3f, 36, 12, 8, 8},
    {1.0f, 0.8f, 0.3f, 12, 36, 8, 8},
    {1.0f, 0.8f, 0.3f, 36, 36, 8, 8},
    {1.0f, 0.8f, 0.3f, 15, 15, 26, 26},
    {0.12f, 0.09f, 0.06f, 22, 22, 12, 12},
};

struct IconSpan {
  const IconRect* rects;
  int32_t count;
};

#define ICON_SPAN(a) {a, (int32_t)(sizeof a / sizeof a[0])}
const IconSpan k_icons[UI_ICONS] = {
    ICON_SPAN(k_icon_0), ICON_SPAN(k_icon_1), ICON_SPAN(k_icon_2),  ICON_SPAN(k_icon_3),  ICON_SPAN(k_icon_4),
    ICON_SPAN(k_icon_5), ICON_SPAN(k_icon_6), ICON_SPAN(k_icon_7),  ICON_SPAN(k_icon_8),  ICON_SPAN(k_icon_9),
    ICON_SPAN(k_icon_10), ICON_SPAN(k_icon_11), ICON_SPAN(k_icon_12),
};
#undef ICON_SPAN

// A rectangle in units relative to the button's top-left (x, y).
void unit_rect(float x, float y, float u, float v, float w, float h, float r, float g, float b, float a) {
  float s = ui_scale;
  ui_fill_rect((x + u) * s, (y + v) * s, w * s, h * s, r, g, b, a);
}

}  // namespace

int32_t ui_icon_button(float x, float y, int32_t icon, const char16_t* hint, int32_t badge, UiSite site) {
  float s = ui_scale;
  ui_click_takes_next = 1;
  int32_t hovered = ui_mouse_in_labelled(x, y, 56.0f, 56.0f, hint, site);
  if (hovered) ui_hover = 1;
  unit_rect(x, y, 0, 0, 56, 56, 0.04f, 0.16f, 0.2f, 0.9f);
  if (hovered) unit_rect(x, y, 0, 0, 56, 56, 0.12f, 0.5f, 0.6f, 0.6f);
  unit_rect(x, y, 0, 53, 56, 3, 0.3f, 0.95f, 1.0f, 1.0f);
  if (icon >= 0 && icon < UI_ICONS) {
    const IconSpan& span = k_icons[icon];
    for (int32_t i = 0; i < span.count; i++) {
      const IconRect& q = span.rects[i];
      unit_rect(x, y, q.x, q.y, q.w, q.h, q.r, q.g, q.b, 1.0f);
    }
  }
  if (badge != 0) {
    char16_t number[16];
    fmt_int(number, badge);
    unit_rect(x, y, 36, -6, 22, 20, 1.0f, 0.45f, 0.2f, 1.0f);
    ui_text((x + 47.0f) * s, (y - 5.0f) * s, 15.0f * s, number, 1.0f, 1.0f, 1.0f, 1.0f, 1);
  }
  if (!hovered) return 0;
  ui_hint_text = hint;
  ui_hint_x = x;
  ui_hint_y = y;
  if (!input_click) return 0;
  input_click = 0;
  snd_tone(800.0f, 1000.0f, 0.06f, 0.12f, 2);
  return 1;
}

void ui_draw_hint() {
  if (!ui_hint_text) return;
  float s = ui_scale;
  float f = ui_text_width(16.0f * s, ui_hint_text) / s + 20.0f;
  float hx = ui_hint_x, hy = ui_hint_y;
  if ((float)(screen_w / 2) > hx * s) {
    // Left half: above the button, reading rightwards from its left edge.
    ui_tip_panel(hx * s, (hy - 36.0f) * s, f * s, 30.0f * s, 0.95f);
    ui_text((hx + 10.0f) * s, (hy - 31.0f) * s, 16.0f * s, ui_hint_text, 1.0f, 0.9f, 0.7f, 1.0f, 0);
  } else {
    // Right half: below the button, ending at its right edge so it stays on the screen.
    ui_tip_panel((hx + 56.0f - f) * s, (hy + 62.0f) * s, f * s, 30.0f * s, 0.95f);
    ui_text((hx + 46.0f) * s, (hy + 67.0f) * s, 16.0f * s, ui_hint_text, 1.0f, 0.9f, 0.7f, 1.0f, 2);
  }
  ui_hint_text = nullptr;
}

void ui_value_bar(float x, float y, float w, float value, float max, float r, float g, float b,
                  const char16_t* label) {
  float s = ui_scale;
  // Not-a-number or an empty maximum shows an empty bar.
  float f = 0.0f;
  if (max > 0.0f) {
    float q = value / max;
    f = q >= 0.0f ? math_fmin(q, 1.0f) : 0.0f;
  }
  ui_fill_rect(x * s, y * s, w * s, 16.0f * s, 0.05f, 0.07f, 0.08f, 1.0f);
  ui_fill_rect(x * s, y * s, w * f * s, 16.0f * s, r, g, b, 0.9f);
  char16_t line[160];
  char16_t* end = line + (sizeof line / sizeof line[0]);
  char16_t* p = wstr_copy_bounded(line, end - 32, label ? label : u"");
  p = wstr_copy(p, u"  ");
  p = fmt_int(p, math_trunc_int(value + 0.5f));
  p = wstr_copy(p, u" / ");
  fmt_int(p, math_trunc_int(max));
  ui_text((x + 6.0f) * s, (y - 1.0f) * s, 14.0f * s, line, 1.0f, 1.0f, 1.0f, 1.0f, 0);
}
