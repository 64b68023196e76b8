// Stand-ins for the world interface until it is built: no panel or chat takes a key or a
// character, and the modal overlay shows only the bug-report form.
#include "app/app_main.h"
#include "net/handlers.h"
#include "app/game_state.h"
#include "app/input.h"
#include "net/net.h"
#include "net/recovery_code.h"
#include "ui/report.h"
#include "ui/ui.h"
#include "worldui/worldui.h"
#include "worldui/world_hud.h"
#include "net/world_calls.h"
#include "world/server_lists.h"
#include "world/scene/world_reads.h"
#include "worldui/world_screen.h"

char16_t chat_input[CHAT_INPUT_MAX + 1];
int32_t wui_admin_open = 0;
int32_t wui_admin_dialog = 0;
int32_t wui_events_summary_open = 0;

int32_t chat_is_open() { return 0; }
int32_t chat_on_key(int32_t vk) { return 0; }
int32_t wui_players_key(int32_t vk) { return 0; }
int32_t wui_shop_key(int32_t vk) { return 0; }
int32_t wui_group_key(int32_t vk) { return 0; }
int32_t wui_players_nick_char(char16_t ch) { return 0; }
int32_t wui_shop_amount_char(char16_t ch) { return 0; }
int32_t wui_group_fields_char(char16_t ch) { return 0; }
void wui_players_show() {}
void wui_shop_toggle() {}
void wui_group_toggle() {}
void wui_autopilot_toggle() {}
int32_t wui_event_panel_open = 0;
void wui_event_panel() {}
void wui_events_summary() {}
// In the battle, the first-person modes, the base and the world, the open bug-report form takes
// the frame while online: the screen is dimmed, the form drawn, and the click goes no further.
int32_t wui_modal_overlay() {
  uint32_t state = game_state;
  if (state != PLAY && state != FAC && state != BASE && state != WORLD) return 0;
  if (!ui_report_visible || !online_mode) return 0;
  ui_fill_rect(0, 0, (float)screen_w, (float)screen_h, 0.0f, 0.0f, 0.0f, 0.6f);
  ui_report_form(ui_scale, (float)screen_w / ui_scale);
  input_click = 0;
  return 1;
}

// ---- the world shop and object messages: the context is kept, nothing is sent ----
int32_t wui_shop_open = 0;
int32_t wui_shop_context = 0;
int32_t wui_shop_amount = 0;
void wui_shop_request() {}
// ---- the airship base frame's calls: no admin list, no outposts, no event button ----
void wui_admin_list_open() {}
void wui_event_panel_button() {}

// ---- the chat's messages: taken, nothing kept; the chat is never ready ----
int32_t chat_on_line(const uint8_t* m, int32_t len) { return 1; }
int32_t chat_on_notice(const uint8_t* m, int32_t len) { return 1; }
void chat_on_close() {}

// ---- the world panels the server's messages touch: none is open ----
int32_t wui_poi_dialog_index = -1;
int32_t wui_players_open = 0;

#include "worldui/world_panels.h"

// ---- drawn by later world panels: nothing is drawn, no lines, no buttons of their own ----
char16_t* wui_direction_text(char16_t* dst, int32_t dx, int32_t dy) { return dst; }
void wui_poi_info(int32_t poi, float scale, float width) {}
float wui_site_dialog(const ServerSite* site, float scale, float width) { return (float)WUI_PANEL_TOP; }
char16_t* wui_income_text(char16_t* dst, int32_t kind, int32_t tier) { return dst; }
int32_t wui_event_participants(const WorldEvent* e, int32_t* joined, int32_t* bright) {
  *joined = *bright = 0;
  return 0;
}
const char16_t* wui_event_participant_line(const WorldEvent* e, int32_t i) { return u""; }
float wui_route_panel(float x, float y, float w, int32_t cell_x, int32_t cell_y) { return y; }

// ---- the world panels of the toolbar and the right column: none draws or takes a click ----
int32_t wui_toolbar_group(float scale, float width) { return 0; }
int32_t wui_goal_panel(float scale, float width) { return 0; }
// The goal panel's left bound without the optional toolbar columns.
float wui_goal_left_limit(float width) {
  float left = width - 598.0f - 400.0f;
  return left < 390.0f ? 390.0f : left > 460.0f ? 460.0f : left;
}
float goal_tip_bottom = 0.0f;
int32_t wui_world_flag_panel(float scale, float width) { return 0; }
int32_t wui_autopilot_button(float scale, float width) { return 0; }
int32_t wui_own_objects_panel(float scale, float width) { return 0; }
int32_t wui_service_panel(float scale, float width) { return 0; }
int32_t wui_task_panel(float scale, float y0) { return 0; }
float wui_object_buttons(float x, float y, float width, int32_t cx, int32_t cy) { return y; }
int32_t wui_squad_labels(float scale) { return 0; }
int32_t wui_ship_popup() { return 0; }
float wui_alert_list(float x, float y, float width) { return y; }
void wui_advisor_draw(float scale, float W, float H) {}
int32_t wui_world_option_button(float scale, float width, float height) { return 0; }
int32_t wui_boost_button(float scale, float width, float height) { return 0; }
// No point-of-interest dialog is drawn; a click leaves it.
int32_t wui_poi_dialog(float scale, float width) {
  if (!input_click) return 0;
  input_click = 0;
  world_substate = 0;
  wui_poi_dialog_index = -1;
  return 1;
}
int32_t chat_panel(float scale, float height) { return 0; }
int32_t chat_ready = 0;
void chat_insert_link(int32_t x, int32_t y) {}
