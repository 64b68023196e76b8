// The notification line and its history, and the banners of the battle screen.
#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "core/math.h"
#include "ui/notify.h"
#include "ui/ui.h"

char16_t ui_notice_text[UI_NOTICE_MAX + 1];
float ui_notice_time = 0.0f;
char16_t ui_notice_history[UI_NOTICE_HISTORY][UI_NOTICE_HISTORY_UNITS];
int32_t ui_notice_count = 0;
char16_t ui_result_text[UI_RESULT_MAX + 1];
float ui_result_time = 0.0f;

const char16_t* ui_banner_text = nullptr;
float ui_banner_time = 0.0f;
const char16_t* ui_center_banner_text = nullptr;
float ui_center_banner_time = 0.0f;
const char16_t* ui_center_banner_next = nullptr;

int32_t ui_notice_slot(int32_t n) { return (int32_t)((uint32_t)n % (uint32_t)UI_NOTICE_HISTORY); }

void ui_notify(const char16_t* text) {
  int32_t n = 0;
  if (text) {
    while (n < UI_NOTICE_MAX && text[n]) {
      ui_notice_text[n] = text[n];
      n++;
    }
  }
  ui_notice_text[n] = 0;
  ui_notice_time = 4.0f;
  // The history keeps the line as shown, shortened if it was.
  char16_t* slot = ui_notice_history[ui_notice_slot(ui_notice_count)];
  for (int32_t i = 0; i <= n; i++) slot[i] = ui_notice_text[i];
  ui_notice_count = (int32_t)((uint32_t)ui_notice_count + 1u);
}

void ui_show_banner(const char16_t* text) {
  ui_banner_text = text;
  ui_banner_time = 2.0f;
}

void ui_show_center_banner(const char16_t* text) {
  ui_center_banner_text = text;
  ui_center_banner_time = 2.2f;
  ui_center_banner_next = nullptr;
}

void ui_show_center_banner_next(const char16_t* text) {
  if (ui_center_banner_time > 0.0f) ui_center_banner_next = text;
  else ui_show_center_banner(text);
}

void ui_banner_clocks(float dt) {
  ui_banner_time -= dt;
  ui_center_banner_time -= dt;
  if (ui_center_banner_time <= 0.0f && ui_center_banner_next) ui_show_center_banner(ui_center_banner_next);
}

// Where a banner's line of that size (pixels) stands: centred on *x with its top at *y, unless an
// area the frame laid out before the banners stands there (in the battle the squad list's rows in
// the columns left of the first, the column's buttons, the mission panel with what is under it):
// then at the nearest place on the screen clear of them, as a notice keeps clear of the panels it
// would hide. The line's centre and top go back through x and y.
static void banner_place(float size, const char16_t* text, float* x, float* y) {
  float w = ui_text_width(size, text), h = 1.2f * size, left = *x - w / 2.0f;
  if (ui_laid_clear(0, left, *y, w, h)) return;
  float gap = 6.0f * ui_scale, at_x, at_y;
  if (ui_laid_room_near(0, left, *y, w, h, gap, gap, 0.0f, (float)screen_w, 0.0f, (float)screen_h, &at_x, &at_y))
    *x = at_x + w / 2.0f, *y = at_y;
}

void ui_draw_banners() {
  float s = ui_scale;
  float W = (float)screen_w, H = (float)screen_h;
  float top = 0.2f * H;
  if (ui_center_banner_time > 0.0f) {
    float a = math_fmin(1.0f, 1.5f * ui_center_banner_time);
    const char16_t* text = ui_center_banner_text;
    // The band goes with its line, 12 units above it.
    float x = W / 2.0f, y = top + 12.0f * s;
    if (text) banner_place(54.0f * s, text, &x, &y);
    float band = y - 12.0f * s;
    ui_fill_rect(0.0f, band, W, 84.0f * s, 0.0f, 0.03f, 0.05f, 0.6f * a);
    ui_fill_rect(0.0f, band, W, 2.0f * s, 0.3f, 0.9f, 1.0f, a);
    ui_fill_rect(0.0f, band + 82.0f * s, W, 2.0f * s, 0.3f, 0.9f, 1.0f, a);
    if (text) {
      // Texts opening with a capital Kha or Ka are the alarms: red-orange.
      bool alarm = text[0] == 0x0425 || text[0] == 0x041A;
      float g = alarm ? 0.4f : 1.0f, b = alarm ? 0.3f : 1.0f;
      ui_text(x, y, 54.0f * s, text, 1.0f, g, b, a, 1);
    }
  }
  if (ui_banner_time > 0.0f && ui_banner_text) {
    float a = math_fmin(1.0f, ui_banner_time);
    float x = W / 2.0f, y = top + 110.0f * s;
    banner_place(30.0f * s, ui_banner_text, &x, &y);
    ui_text(x, y, 30.0f * s, ui_banner_text, 1.0f, 0.6f, 0.5f, a, 1);
  }
}

void ui_notify_reset() {
  std::memset(ui_notice_text, 0, sizeof ui_notice_text);
  ui_notice_time = 0.0f;
  std::memset(ui_notice_history, 0, sizeof ui_notice_history);
  ui_notice_count = 0;
  std::memset(ui_result_text, 0, sizeof ui_result_text);
  ui_result_time = 0.0f;
  ui_banner_text = nullptr;
  ui_banner_time = 0.0f;
  ui_center_banner_text = nullptr;
  ui_center_banner_time = 0.0f;
  ui_center_banner_next = nullptr;
}
