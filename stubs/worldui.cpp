// Stand-ins for the world interface until it is built: no panel or chat takes a key or a
// character, and the modal overlay shows only the bug-report form.
#include "app/app_main.h"
#include "core/text.h"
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

// ---- the object messages: sent as the object panel will send them ----
void wui_send_cell_scan(int32_t sub, int32_t b1, int32_t b2, int32_t v0, int32_t v1, int32_t v2, int32_t v3);
// The object's kind, level and cell with the two values, as the object panel will send them.
void wui_send_object_msg(int32_t sub, const uint8_t* record, int32_t flag, int32_t zero) {
  wui_send_cell_scan(sub, record[12], record[13], (int32_t)data_read_u32(record + 4), (int32_t)data_read_u32(record + 8),
                     flag, zero);
}
// ---- the airship base frame's calls: no admin list, no outposts, no event button ----
void wui_outposts_tab(float x, float w) {}

// ---- the world panels the server's messages touch: none is open ----

#include "worldui/world_panels.h"

// ---- drawn by later world panels: nothing is drawn, no lines, no buttons of their own ----
int32_t wui_event_participants(const WorldEvent* e, int32_t* joined, int32_t* bright) {
  *joined = *bright = 0;
  return 0;
}
const char16_t* wui_event_participant_line(const WorldEvent* e, int32_t i) { return u""; }
float wui_route_panel(float x, float y, float w, int32_t cell_x, int32_t cell_y) { return y; }
float wui_outpost_panel(float x, float y, float width, int32_t outpost, int32_t cell_x, int32_t cell_y,
                        int32_t base_tab) {
  return y;
}
int32_t wui_object_panel(float x, float y, float width, int32_t object, int32_t base_tab) { return 0; }

// ---- the world panels of the toolbar and the right column: none draws or takes a click ----
void wui_outpost_queue_pump() {}
int32_t wui_outpost_base_tab = 0;
// ---- what the own objects, alert and placement panels read of panels still to come ----
#include "net/catalogue.h"
#include "net/msg_read.h"
#include "net/outgoing.h"
#include "render/camera.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/holdings.h"
#include "data/rules.h"
#include "world/server_lists.h"
// The outposts tab: nothing selected, nothing costs anything, no claim made (a kind is unlocked
// only while the rules need no unlocking); the outposts and own objects counted as they stand.
int32_t wui_tab_object = -1, wui_tab_target_page = 0, wui_tab_outpost = 0, wui_tab_page = 0;
int32_t wui_outpost_home = 0;
int32_t wui_object_cost_text(char16_t* dst, char16_t* end, int32_t kind, int32_t multiplier) { return 1; }
int32_t wui_outpost_count() {
  int32_t n = 0;
  for (const Outpost& o : outposts) n += o.present != 0;
  return n;
}
int32_t wui_outpost_limit() {
  int32_t limit = 1;
  for (const Outpost& o : outposts)
    if (o.present && o.limit > limit) limit = o.limit;
  return limit;
}
int32_t wui_object_next_number(int32_t kind) {
  if (kind == 6) return wui_outpost_count() + 1;
  int32_t n = 1;
  for (int32_t i = 0; i < world_object_count && i < WORLD_OBJECTS_MAX; i++)
    n += data_read_u32(world_objects[i]) == account_id && world_objects[i][12] == kind;
  return n;
}
int32_t wui_object_kind_unlocked(int32_t kind) { return data_rules[1364] <= 0; }
char16_t* wui_outpost_limit_note(char16_t* dst, char16_t* end) { return dst; }
char16_t* wui_append_min_sec(char16_t* dst, char16_t* end, int32_t seconds) {
  dst = fmt_int_bounded(dst, end, seconds / 60);
  dst = wstr_copy_bounded(dst, end, seconds % 60 < 10 ? u":0" : u":");
  return fmt_int_bounded(dst, end, seconds % 60);
}
// The messages go out as the outposts tab will send them.
void wui_send_cell_scan(int32_t sub, int32_t b1, int32_t b2, int32_t v0, int32_t v1, int32_t v2, int32_t v3) {
  if (!online_mode || net_state != NET_ONLINE) return;
  const int32_t values[4] = {v0, v1, v2, v3};
  uint8_t m[24];
  net_send(m, msg_object_action(m, sub, b1, b2, values));
}
void wui_send_cell_action(int32_t sub, int32_t value, int32_t a, int32_t b) {
  if (!online_mode || net_state != NET_ONLINE) return;
  uint8_t m[16];
  net_send(m, msg_cell_action(m, sub, value, world_base_selected, a, b));
}
void wui_move_ship_to(int32_t x, int32_t y) {
  if (online_mode && net_state == NET_ONLINE) {
    uint8_t m[11];
    net_send(m, msg_move_ship(m, x, y));
  }
  wui_focus_cell(x, y);
}
