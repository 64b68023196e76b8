// The WORLD screen's switches: the autopilot's toolbar icon and its toggle, the boost button, the
// world option button of the settings file, and the world flag's icon with the confirmation that
// Escape opens before the player leaves the world far from a harbour.
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/save_files.h"
#include "app/settings.h"
#include "app/update.h"
#include "core/math.h"
#include "net/net.h"
#include "net/pump.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "data/rules.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/encounter.h"
#include "world/route.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/panel_text.h"
#include "worldui/toolbar_panels.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

using namespace wpanel;

namespace {

// HARBOUR_BLOCK is the side of a block in cells. HARBOUR_REACH of 3 makes the harbour search cover
// 7 by 7 blocks, 49 in all, around the airship's own.
enum {
  TEXT_BOOST = 50150,
  TEXT_OPTION_HINT = 50164,
  TEXT_OPTION_ON = 50214,
  TEXT_OPTION_OFF = 50238,
  TEXT_OPTION_NOW_ON = 50266,
  TEXT_OPTION_NOW_OFF = 50362,
  TEXT_OPTION_NOT_SAVED = 2 * 4884,  // the settings file could not be written
  AUTOPILOT_LEVEL = 12,
  AUTOPILOT_BATTLES_SHOWN = 5,
  PRESCAN_MAX = 256,
  HARBOUR_BLOCK = 24,
  HARBOUR_REACH = 3,  // blocks searched on each side of the airship's block
};

constexpr float PULSE[3] = {0.3f, 1.0f, 0.5f};
constexpr float AUTOPILOT_LINE[3] = {0.5f, 1.0f, 0.8f};
constexpr float WARM[3] = {1.0f, 0.75f, 0.4f};

char16_t s_autopilot_tip[WUI_TEXT_UNITS];
char16_t s_flag_tip[WUI_TEXT_UNITS];

// Takes position and size in interface units and multiplies them by ui_scale, so callers can use
// the same coordinates as for the buttons.
void rect(float x, float y, float w, float h, const float* rgb, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, rgb[0], rgb[1], rgb[2], a);
}

// An opacity that swings between 0.2 and 0.8 with game time; speed is in radians per second, so 3
// gives a full swing in about 2.1 seconds.
float pulse(float speed) { return 0.5f + 0.3f * math_sin(speed * game_time); }

bool autopilot_allowed() { return game_state == WORLD && !profile_level_below_12(); }

// Rounds towards minus infinity where C++ division rounds towards zero. Cell -1 with blocks of 24
// gives -1 and not 0, so the blocks on both sides of the origin stay equally wide. b must not be
// 0.
int32_t floor_div(int32_t a, int32_t b) {
  int32_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The differences are taken in 64 bits, because two cells at opposite ends of the int32_t range
// would overflow a 32-bit subtraction.
int64_t chebyshev(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  int64_t dx = (int64_t)ax - bx, dy = (int64_t)ay - by;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  return dx > dy ? dx : dy;
}

void refuse(const char16_t* reason) {
  ui_notify(reason);
  snd_tone(200.0f, 120.0f, 0.4f, 0.2f, WAVEFORM_SAW);
}

}  // namespace

// ---- the autopilot -------------------------------------------------------------------------------

void wui_autopilot_toggle() {
  if (!autopilot_allowed()) return;
  // Stopping comes before the checks below, so a running autopilot can be switched off even while
  // a dialog, an encounter or the world flag would forbid starting it.
  if (world_autopilot_on) {
    world_autopilot_stop(cat(2289));
    return;
  }
  if (world_substate != 0 || world_encounter_pending != ENC_NONE || world_flag) {
    ui_notify(cat(world_flag ? 2290 : 2291));
    return;
  }
  // The stop reasons are asked for before the start too, so a run does not begin under a condition
  // that already speaks against it.
  if (const char16_t* reason = world_autopilot_stop_reason()) {
    refuse(reason);
    return;
  }
  // The planned step only proves that there is somewhere to go; its cell is not used here. With a
  // travel already set, the planner is not called at all.
  int32_t step_x, step_y;
  if (!ship_dest_set && !world_plan_explore_step(&step_x, &step_y)) {
    refuse(cat(2312));
    return;
  }
  // What is already in sight counts as announced: the run reports only what it finds.
  for (int32_t i = 0; i < PRESCAN_MAX && world_find_interesting_cell(); i++) {
  }
  // From here on nothing can refuse the start. The counters of the previous run are cleared along
  // with the flag, so the battle count under the icon begins at 0 again.
  world_autopilot_on = 1;
  WorldAutopilot& a = world_autopilot;
  a.battles = 0;
  a.auto_battle = a.auto_battle_played = 0;
  a.auto_battle_timer = 0.0f;
  world_autopilot_interrupted = 0;
  // A travel under way stays the first leg: the autopilot waits until it has arrived.
  a.planned = ship_dest_set ? 1 : 0;
  // The cell has a meaning only while planned is 1; without a travel it is just set to 0, 0.
  a.planned_x = ship_dest_set ? ship_dest_x : 0;
  a.planned_y = ship_dest_set ? ship_dest_y : 0;
  ui_notify(cat(2292));
  snd_tone(500.0f, 900.0f, 0.1f, 0.15f, WAVEFORM_SINE);
}

int32_t wui_autopilot_button(float scale, float width) {
  if (profile_level_below_12()) return 0;
  float W = width;
  bool on = world_autopilot_on != 0;
  wstr_copy_bounded(s_autopilot_tip, s_autopilot_tip + WUI_TEXT_UNITS, cat(on ? 2288 : 2287));
  if (on) {
    rect(W - 530.0f, 18.0f, 60.0f, 60.0f, PULSE, pulse(3.0f));
    Line l;
    // The count is shown against AUTOPILOT_BATTLES_SHOWN, which is only the number printed here
    // and limits nothing in this function.
    l.add(cat(2313)).num(world_autopilot.battles).add(u" / ").num(AUTOPILOT_BATTLES_SHOWN);
    if (!net_is_idle()) l.add(cat(2314));
    text_at(34.0f, 284.0f, 20.0f, l.text(), AUTOPILOT_LINE, 1.0f, 0);
  }
  if (!ui_icon_button(W - 528.0f, 20.0f, 7, s_autopilot_tip, 0)) return 0;
  wui_autopilot_toggle();
  return 1;
}

// ---- the boost ------------------------------------------------------------------------------------

int32_t wui_boost_button(float scale, float width, float height) {
  float W = width, H = height;
  bool usable = world_boost_active() != 0;
  static const float orange[3] = {1.0f, 0.45f, 0.1f};
  // Drawn before the button so that the glow lies behind it, 4 units wider on each side. It pulses
  // between 0.25 and 0.85 while the boost is active, and stays at a steady 0.25 when it is only
  // switched on.
  if (world_boost_on) rect(W - 224.0f, H - 104.0f, 208.0f, 58.0f, orange, usable ? 0.55f + 0.3f * math_sin(6.0f * game_time) : 0.25f);
  if (ui_button(W - 220.0f, H - 100.0f, 200.0f, 50.0f, lang(TEXT_BOOST), 1, 22.0f)) {
    world_boost_on = !world_boost_on;
    if (world_boost_on) snd_tone(300.0f, 900.0f, 0.2f, 0.2f, WAVEFORM_SAW);
    else snd_tone(500.0f, 300.0f, 0.2f, 0.2f, WAVEFORM_SAW);
    return 1;
  }
  if (world_boost_on && usable) {
    for (int32_t i = 0; i < 3; i++) {
      float v = math_sin(23.0f * game_time + 2.1f * (float)i);
      float bar[3] = {1.0f, 0.7f + 0.15f * v, 0.15f};
      // Top and height move by the same amount, so each bar's foot stays at H - 55 while its
      // height runs from 4 to 11 units. The 2.1 radians between bars set them about a third of a
      // swing apart.
      rect(W - 206.0f + 9.0f * (float)i, H - 59.0f - 3.5f - 3.5f * v, 5.0f, 7.5f + 3.5f * v, bar, 0.9f);
    }
  }
  return 0;
}

// ---- the world option -------------------------------------------------------------------------------

int32_t wui_world_option_button(float scale, float width, float height) {
  float W = width, H = height;
  bool on = cfg_world_option != 0;
  int32_t fx, fy;
  bool focus = wui_focus_target(&fx, &fy);
  // The hint needs the option off and a risky route, and also a route to speak of: a travel with
  // no dialog open, or a cell under the camera's focus.
  if (!on && route_risky && ((ship_dest_set && world_substate == 0) || focus))
    text_at(W - 344.0f, H - 124.0f, 16.0f, lang(TEXT_OPTION_HINT), WARM, 1.0f, 1);
  if (!ui_button(W - 454.0f, H - 100.0f, 220.0f, 50.0f, lang(on ? TEXT_OPTION_ON : TEXT_OPTION_OFF), 1, 20.0f)) return 0;
  int32_t was = cfg_world_option;
  // The new value is set before saving because cfg_save takes no argument; the old one is kept in
  // was for a failed write.
  cfg_world_option = on ? 0 : 1;
  if (!cfg_save()) {
    // The file keeps the old value, and so does the game: the option changes only when saved.
    cfg_world_option = was;
    ui_notify(lang(TEXT_OPTION_NOT_SAVED));
    snd_tone(200.0f, 120.0f, 0.2f, 0.15f, WAVEFORM_SAW);
    return 1;
  }
  // on still holds the state before the click, so the texts look swapped: on means the option has
  // just been switched off.
  ui_notify(lang(on ? TEXT_OPTION_NOW_OFF : TEXT_OPTION_NOW_ON));
  snd_tone(on ? 600.0f : 400.0f, 500.0f, 0.15f, 0.15f, WAVEFORM_SAW);
  return 1;
}

// ---- the world flag and the leave confirmation ------------------------------------------------------

bool wui_nearest_harbour(int32_t* x, int32_t* y) {
  // Floored division keeps this right west and north of the origin: at cell x -30 the block is -2,
  // and blocks -5 to 1 are searched. x and y are written only when a harbour is found.
  int32_t bx = floor_div(ship_cell_x, HARBOUR_BLOCK), by = floor_div(ship_cell_y, HARBOUR_BLOCK);
  bool found = false;
  int64_t best = 0;
  for (int32_t j = -HARBOUR_REACH; j <= HARBOUR_REACH; j++) {
    for (int32_t i = -HARBOUR_REACH; i <= HARBOUR_REACH; i++) {
      int32_t sx, sy;
      // Added as unsigned, so that a block number at the edge of the range wraps round instead of
      // overflowing a signed integer.
      if (!world_region_site((int32_t)((uint32_t)bx + (uint32_t)i), (int32_t)((uint32_t)by + (uint32_t)j), &sx, &sy)) continue;
      // Sites the player has not explored are passed over, so neither the tooltip nor the dialog
      // gives away an undiscovered harbour.
      if (!world_cell_explored(sx, sy)) continue;
      int64_t d = chebyshev(sx, sy, ship_cell_x, ship_cell_y);
      // On equal distance the site found first stays, which is the one in the lower block row,
      // then the lower column.
      if (found && d >= best) continue;
      found = true;
      best = d;
      *x = sx;
      *y = sy;
    }
  }
  return found;
}

namespace {

void flag_tooltip(bool harbour, int32_t hx, int32_t hy) {
  Line l;
  l.add(cat(world_flag ? 1154 : 1155));
  // The counter line appears only while the flag is down and the value is not negative.
  if (!world_flag && net_value_115 >= 0)
    l.add(cat(1156)).num(net_value_115).add(cat(1157)).num(data_rules[302]).add(cat(1158));
  l.add(lang(35958));
  if (!harbour) l.add(cat(1161));
  else if (world_region_site_near(ship_cell_x, ship_cell_y)) l.add(cat(1159));
  else l.add(cat(1160)).direction(axis_delta(hx, ship_cell_x), axis_delta(hy, ship_cell_y));
  wstr_copy_bounded(s_flag_tip, s_flag_tip + WUI_TEXT_UNITS, l.text());
}

void leave_dialog(float W, float H) {
  ui_window_drawn(&wui_leave_window);
  float C = W / 2.0f, M = H / 2.0f, s = ui_scale;
  ui_panel((C - 320.0f) * s, (M - 130.0f) * s, 640.0f * s, 250.0f * s, 0.95f);
  text_at(C, M - 116.0f, 30.0f, cat(1148), WARM, 1.0f, 1);
  text_at(C, M - 68.0f, 20.0f, cat(1149), NORMAL, 1.0f, 1);
  text_at(C, M - 38.0f, 18.0f, cat(1150), NORMAL, 1.0f, 1);
  // Without a harbour both stay 0 and harbour is false; it goes to the travel button in the place
  // where the other two buttons pass 1.
  int32_t hx = 0, hy = 0;
  bool harbour = wui_nearest_harbour(&hx, &hy);
  if (ui_button(C - 300.0f, M + 20.0f, 190.0f, 60.0f, cat(1151), 1, 24.0f)) {
    // The player chose to leave: a travel under way is cancelled and the world left.
    world_leave_confirm = 0;
    input_world_leave_confirmed();
  } else if (ui_button(C - 95.0f, M + 20.0f, 220.0f, 60.0f, cat(1152), harbour, 24.0f)) {
    // Choosing the harbour replaces any travel under way and closes the question; the player stays
    // in the world.
    ship_dest_x = hx;
    ship_dest_y = hy;
    ship_dest_set = 1;
    world_leave_confirm = 0;
  } else if (ui_button(C + 140.0f, M + 20.0f, 160.0f, 60.0f, cat(1153), 1, 24.0f)) {
    world_leave_confirm = 0;
  }
  // The click is used up even when it hit no button, so nothing drawn later can react to it. This
  // must stay after the buttons, which need the click themselves.
  input_click = 0;
}

}  // namespace

// Open state and closing both work on world_leave_confirm, so closing the window this way means
// staying in the world.
UiWindow wui_leave_window = {"leave confirmation", [] { return world_leave_confirm != 0; },
                             [] { world_leave_confirm = 0; }, nullptr, nullptr, 0, 0};

int32_t wui_world_flag_panel(float scale, float width) {
  // Only the width is handed in; the height in units, needed to centre the dialog, comes from the
  // screen's pixels.
  float W = width, H = (float)screen_h / ui_scale;
  if (world_leave_confirm) {
    // The confirmation holds the screen while it shows.
    leave_dialog(W, H);
    wui_hold_screen();
    return 1;
  }
  int32_t hx = 0, hy = 0;
  flag_tooltip(wui_nearest_harbour(&hx, &hy), hx, hy);
  if (world_flag) rect(W - 402.0f, 18.0f, 60.0f, 60.0f, PULSE, pulse(3.0f));
  if (!ui_icon_button(W - 400.0f, 20.0f, 3, s_flag_tip, 0)) return 0;
  // Offline, a click on the icon sends nothing and is not reported as used.
  if (net_state != NET_ONLINE) return 0;
  // Only the wish for the opposite state is sent; world_flag itself is not changed here.
  net_send_world_flag(!world_flag);
  return 1;
}
