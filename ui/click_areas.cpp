// Where the interface takes clicks: the one hit test every control asks, the areas panels own
// (a click there never reaches the scene behind them), and the record a test reads to see
// every click area a screen lays out.
#include "app/app_main.h"
#include "app/input.h"
#include "ui/ui.h"

int32_t ui_click_recording = 0;
UiClickArea ui_click_areas[UI_CLICK_AREAS_MAX];
int32_t ui_click_area_count = 0;

// The panels' areas of this frame so far and of the last frame drawn, in window pixels as
// shown. A frame with more panels than the list holds keeps its first ones.
static UiClickArea s_claims[2][UI_CLAIMS_MAX];
static int32_t s_claim_count[2] = {0, 0};
static int32_t s_current = 0;

// The modal layers said to be due this frame that have not begun yet: while one is, what is laid
// out lies under it and no hit test or hover test finds the mouse on it. And whether a modal
// layer began this frame, so that what lies under the mouse raises no cursor after it.
static int32_t s_modal_due = 0;
static int32_t s_modal_shown = 0;

static void record(float x, float y, float w, float h, int32_t kind) {
  if (!ui_click_recording || ui_click_area_count >= UI_CLICK_AREAS_MAX) return;
  ui_click_areas[ui_click_area_count++] = {x, y + (float)ui_y_offset, w, h, kind};
}

int32_t ui_mouse_in_px(float x, float y, float w, float h) {
  record(x, y, w, h, UI_CLICK_CONTROL);
  if (s_modal_due > 0) return 0;
  float mx = (float)mouse_x, my = (float)mouse_y;
  return x <= mx && mx < x + w && y <= my && my < y + h;
}

int32_t ui_mouse_over(float x, float y, float w, float h) {
  if (s_modal_due > 0) return 0;
  float s = ui_scale, X = x * s, Y = y * s;
  float mx = (float)mouse_x, my = (float)mouse_y;
  return X <= mx && mx < X + w * s && Y <= my && my < Y + h * s;
}

int32_t ui_mouse_in(float x, float y, float w, float h) {
  float s = ui_scale;
  return ui_mouse_in_px(x * s, y * s, w * s, h * s);
}

int32_t ui_mouse_in_holder(float x, float y, float w, float h) {
  float s = ui_scale;
  record(x * s, y * s, w * s, h * s, UI_CLICK_HOLDER);
  return ui_mouse_over(x, y, w, h);
}

void ui_modal_layer_due() { s_modal_due++; }

void ui_click_modal_layer() {
  if (ui_click_recording) ui_click_area_count = 0;
  if (s_modal_due > 0) s_modal_due--;
  s_modal_shown = 1;
  // Whatever under the layer asked for a cursor or a hint without the kit's hit tests gives it up.
  ui_hover = 0;
  ui_hint_text = nullptr;
}

int32_t ui_modal_layer_shown() { return s_modal_shown; }

void ui_claim_clicks(float x, float y, float w, float h) {
  record(x, y, w, h, UI_CLICK_PANEL);
  if (s_claim_count[s_current] >= UI_CLAIMS_MAX) return;
  s_claims[s_current][s_claim_count[s_current]++] = {x, y + (float)ui_y_offset, w, h, UI_CLICK_PANEL};
}

void ui_claim_row_clicks(float x, float y, float w, float h) {
  record(x, y, w, h, UI_CLICK_HOLDER);
  if (s_claim_count[s_current] >= UI_CLAIMS_MAX) return;
  s_claims[s_current][s_claim_count[s_current]++] = {x, y + (float)ui_y_offset, w, h, UI_CLICK_HOLDER};
}

int32_t ui_mouse_on_panel() {
  // The mouse as shown: while a tall layout is shifted, mouse_y is held in its coordinates.
  float mx = (float)mouse_x, my = (float)mouse_y + (float)ui_y_offset;
  for (int32_t f = 0; f < 2; f++)
    for (int32_t i = 0; i < s_claim_count[f]; i++) {
      const UiClickArea& a = s_claims[f][i];
      if (a.x <= mx && mx < a.x + a.w && a.y <= my && my < a.y + a.h) return 1;
    }
  return 0;
}

void ui_click_frame_begin() {
  s_current ^= 1;
  s_claim_count[s_current] = 0;
  s_modal_due = s_modal_shown = 0;
}

void ui_click_areas_reset() {
  s_claim_count[0] = s_claim_count[1] = 0;
  s_current = 0;
  s_modal_due = s_modal_shown = 0;
  ui_click_recording = 0;
  ui_click_area_count = 0;
}
