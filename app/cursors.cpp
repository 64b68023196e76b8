// The three mouse cursors, drawn by code: a white cross for pointing, a pale cyan cross in a
// ring over something usable, and a red cross with ring and centre dot over an enemy.
#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "core/math.h"
#include "factory/modes.h"
#include "platform/plat.h"
#include "ui/report.h"
#include "ui/ui.h"

int32_t app_cursor_shown = -1;
static PlatCursor* s_cursors[APP_CURSORS];
static int32_t s_cursors_built = 0;

void app_cursor_pixels(int32_t index, uint32_t* out) {
  static const float arm_lo[APP_CURSORS] = {3.0f, 3.0f, 6.0f};
  static const float arm_hi[APP_CURSORS] = {10.0f, 7.0f, 14.0f};
  static const uint32_t colour[APP_CURSORS] = {0xFFFFFFFFu, 0xFF66F2FFu, 0xFFFF5040u};
  if (index < 0 || index >= APP_CURSORS) index = 0;
  float lo = arm_lo[index], hi = arm_hi[index];
  for (int32_t j = 0; j < APP_CURSOR_SIZE; j++) {
    for (int32_t k = 0; k < APP_CURSOR_SIZE; k++) {
      float dx = (float)math_iabs(j - 15);
      float dy = (float)math_iabs(k - 15);
      float r = math_sqrt(dx * dx + dy * dy);
      // d: the distance to the nearest stroke; the stroke itself is the colour, a band of
      // black around it keeps the cursor visible on light ground.
      float d = 9.0f;
      if (lo <= dx && dx <= hi) d = math_fmin(d, dy);
      if (lo <= dy && dy <= hi) d = math_fmin(d, dx);
      if (index >= 1) d = math_fmin(d, math_fabs(r - 11.0f));
      if (index == 2) d = math_fmin(d, r);
      uint32_t px = 0;
      if (d < 0.9f) px = colour[index];
      else if (d < 2.0f) px = 0xFF000000u;
      out[j * APP_CURSOR_SIZE + k] = px;
    }
  }
}

void app_make_cursors() {
  uint32_t px[APP_CURSOR_SIZE * APP_CURSOR_SIZE];
  for (int32_t i = 0; i < APP_CURSORS; i++) {
    app_cursor_pixels(i, px);
    s_cursors[i] = plat_cursor_create(px, APP_CURSOR_SIZE, APP_CURSOR_SIZE, 15, 15);
    if (!s_cursors[i]) s_cursors[i] = plat_cursor_system_cross();
  }
  s_cursors_built = 1;
}

void app_apply_cursor() {
  if (!s_cursors_built) return;
  // The first-person modes hide the cursor, except over the bug report and in the crew fight.
  if (game_state == FAC && !ui_report_visible && fac_sub_mode() != FAC_MODE_CREW) {
    plat_cursor_show(nullptr);
    return;
  }
  int32_t i = ui_hover;
  if (i < 0 || i >= APP_CURSORS) i = 0;
  plat_cursor_show(s_cursors[i]);
}
