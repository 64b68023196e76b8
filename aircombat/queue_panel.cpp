// The WORLD screen's way into the online air combat: a toolbar icon and a small panel from which
// the player joins the server's queue in one of two ways, sees how many wait and how long the
// wait should be, and leaves it again. The status comes from the server (246 sub 1); its match
// start closes the panel.
#include "aircombat/messages.h"
#include "aircombat/aircombat.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/social.h"
#include "squad/airship.h"
#include "squad/squad.h"
#include "worldui/panel_text.h"
#include "race/race.h"
#include "worldui/toolbar_panels.h"

using wpanel::Line;
using wpanel::lang;

int32_t air_queue_open = 0;
int32_t air_queue_button_shown = 0;
static int32_t s_icon_logged = 0;  // the icon's place was logged since it last came into view

namespace {

// Texts of the language block (byte positions).
enum {
  L_TIP_JOINED = 77388,
  L_TIP = 77448,
  L_TITLE = 76966,
  L_CLOSE = 54614,
  L_NO_STATUS = 77484,
  L_ABOUT = 77580,
  L_QUEUED = 77692,
  L_WAIT = 77716,
  L_SECONDS = 67456,
  L_LEAVE = 77744,
  L_JOIN_FIRST = 77778,
  L_JOIN_SECOND = 77814,
};

enum { QUEUE_ICON = 11 };
constexpr float PANEL_W = 440.0f, PANEL_H = 214.0f;

void text(float x, float y, float size, const char16_t* t, float r, float g, float b) {
  float s = ui_scale;
  ui_text(x * s, y * s, size * s, t, r, g, b, 1.0f, 0);
}

// The toolbar's second column holds the service icon once the server has sent its state.
bool second_column_used() { return service_known != 0; }

// The panel's top: below the goal panel and the line under it (out of fuel, or the way left to
// travel) where the goal panel reaches over the panel's left edge, else just below the toolbar.
float panel_top(float px, float W) { return goal_panel_right + 8.0f > px ? wui_goal_top(W) + 160.0f : 118.0f; }

}  // namespace

void air_queue_send(int32_t action) {
  uint8_t m[5] = {0, 0, 0, 7, (uint8_t)action};
  if (action == 1 || action == 2) {
    // Cave arenas switched on: the request says so, and whether the caves hold pickups.
    if (data_rules[2846] >= 2) m[4] |= 0x50;
    if (data_rules[2846] >= 2 && data_rules[2963] != 0) m[4] |= 0x20;
  }
  air_send(m, 5);
}

// The raw rules switch: the built-in air parameter default does not open the queue.
int32_t air_queue_offered() {
  return online_mode && net_state == NET_ONLINE && data_rules[2874] != 0 && game_state == WORLD;
}

UiWindow air_queue_window = {"air combat queue", [] { return air_queue_open != 0; }, [] { air_queue_open = 0; },
                             nullptr, nullptr, 0, 0};

int32_t air_queue_panel(float scale, float W) {
  air_queue_button_shown = air_queue_offered();
  if (!air_queue_button_shown) {
    air_queue_open = 0;
    s_icon_logged = 0;
    return 0;
  }
  float x = second_column_used()       ? wui_toolbar_column2_x(W) - 64.0f
            : race_column_shown        ? W - 656.0f - 64.0f
                                       : W - 592.0f - 64.0f;
  if (!s_icon_logged) log_printf("AIR queue icon x=%d", math_trunc_int(x));
  s_icon_logged = 1;
  if (ui_icon_button(x, 20.0f, QUEUE_ICON, lang(air_queue_joined ? L_TIP_JOINED : L_TIP),
                     air_queue_joined ? air_queue_size : 0)) {
    air_queue_open = !air_queue_open;
    if (air_queue_open) {
      wui_toolbar_panel_opened(WUI_PANEL_AIR_QUEUE);
      air_queue_send(3);
      float px = x < W - 870.0f ? x : W - 870.0f;
      log_printf("AIR queue panel x=%d y=%d", math_trunc_int(px),
                 math_trunc_int(wui_toolbar_panel_top(px, PANEL_W, PANEL_H, panel_top(px, W))));
    }
    return 1;
  }
  if (!air_queue_open) return 0;
  float px = x < W - 870.0f ? x : W - 870.0f;
  float y = wui_toolbar_panel_top(px, PANEL_W, PANEL_H, panel_top(px, W));
  if (y < 0.0f) {  // an invitation or the race panel came over it
    air_queue_open = 0;
    return 0;
  }
  float s = scale;
  ui_panel(px * s, y * s, PANEL_W * s, PANEL_H * s, 0.92f);
  ui_window_drawn(&air_queue_window);
  text(px + 16.0f, y + 10.0f, 22.0f, lang(L_TITLE), 1.0f, 0.85f, 0.45f);
  if (ui_button(px + 390.0f, y + 8.0f, 40.0f, 40.0f, lang(L_CLOSE), 1, 24.0f)) {
    air_queue_open = 0;
    return 1;
  }
  if (air_queue_mode >= 0) text(px + 16.0f, y + 46.0f, 16.0f, base_airship_status_text(profile_airship_type()), 0.55f, 1.0f, 0.7f);
  else text(px + 16.0f, y + 46.0f, 16.0f, lang(L_NO_STATUS), 0.8f, 0.85f, 0.9f);
  text(px + 16.0f, y + 70.0f, 14.0f, lang(L_ABOUT), 0.7f, 0.75f, 0.8f);
  if (air_queue_joined) {
    // The server's estimate counts down here from the last status, and stops at 0.
    int32_t left = air_queue_wait - math_trunc_int(game_time - air_queue_time);
    Line l;
    l.add(lang(L_QUEUED)).num(air_queue_size).add(lang(L_WAIT)).num(left > 0 ? left : 0).add(lang(L_SECONDS));
    text(px + 16.0f, y + 98.0f, 17.0f, l.text(), 1.0f, 0.9f, 0.6f);
    if (ui_button(px + 16.0f, y + 150.0f, 408.0f, 46.0f, lang(L_LEAVE), 1, 18.0f)) {
      air_queue_send(0);
      air_queue_joined = 0;
      return 1;
    }
    return 0;
  }
  // Joining waits for the server's status to show the player in the queue. Both ways stay drawn
  // in the frame of a click on either (the click goes to one of them only).
  int32_t used = 0;
  if (ui_button(px + 16.0f, y + 100.0f, 408.0f, 46.0f, lang(L_JOIN_FIRST), 1, 18.0f)) {
    air_queue_send(1);
    used = 1;
  }
  if (ui_button(px + 16.0f, y + 154.0f, 408.0f, 46.0f, lang(L_JOIN_SECOND), 1, 18.0f)) {
    air_queue_send(2);
    used = 1;
  }
  return used;
}
