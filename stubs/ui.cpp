// Stand-ins for the interface until it is built: nothing is drawn or hovered, and the
// bug-report form only opens and closes.
#include "ui/hud.h"
#include "ui/report.h"
#include "ui/ui.h"

int32_t ui_menu_open = 0;
int32_t ui_settings_open = 0;
int32_t ui_report_visible = 0;
char16_t ui_report_text[UI_REPORT_TEXT_MAX + 1];

int32_t ui_world_tool_hit(int32_t x, int32_t y) { return 0; }
void ui_report_open() { ui_report_visible = 1; }

void ui_hud_button_rect(int32_t id, float* x, float* y, float* w, float* h) {
  *x = *y = *w = *h = 0.0f;
}

// ---- the interface frame and the passes after it: nothing is drawn ----
#include "ui/frame.h"

void ui_frame() {}
void ui_draw_item_tooltips() {}
void ui_hover_cursor_kind() {}
