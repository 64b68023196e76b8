// The airship's steps: one cell at a time to one of its eight neighbours. A step first decides
// what the target cell means (another airship, a point of interest, an event, a port, a site, a
// foreign building) and either opens the matching dialog or moves, paying fuel; out of fuel the
// airship still creeps one cell per wait period. Travel repeats steps along the planned route.
#include "world/ship.h"

#include <cstring>

#include "app/app_main.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "battle/mapgen.h"
#include "battle/start.h"
#include "platform/plat.h"
#include "app/save_files.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/server_tables.h"
#include "net/world_calls.h"
#include "render/camera.h"
#include "sound/sound.h"
#include "squad/airship.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/encounter.h"
#include "world/events.h"
#include "world/route.h"
#include "world/server_lists.h"
#include "world/world.h"

int32_t ship_cell_x = 0, ship_cell_y = 0;
float ship_offset_x = 0.0f, ship_offset_y = 0.0f;
float ship_heading = 0.0f;
int32_t ship_arrival_pending = 0;
int32_t ship_dest_x = 0, ship_dest_y = 0;
int32_t ship_dest_set = 0;
int32_t world_target_x = 0, world_target_y = 0;
int32_t world_substate = 0;
int32_t world_step_pass_through = 0;
int32_t world_fuel = 0;
int32_t world_action_points = 0;
int32_t world_action_point_cap = 30;
// The server's fuel-efficiency value and its table of percentage bonuses: no message of this
// protocol carries them, so fuel use is not lowered and no airship stat gains a bonus.
double world_fuel_efficiency = 0.0;
int32_t world_fuel_tenth = 0;
int32_t world_boost_on = 0;
int32_t world_boost_in_use = 0;
int32_t world_fuel_bonus = 0;
int32_t ship_path_dir_x = 0, ship_path_dir_y = 0;

static int32_t s_boost_hint_shown;       // the boost hint has shown since it was last re-armed
static int32_t s_announced_dest_set;     // the destination whose fuel warning was shown
static int32_t s_announced_x, s_announced_y;

static const char16_t* cat(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }

// x - y as a signed distance on the wrapping cell axis.
static int32_t axis_delta(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }

// ---- times and fuel ---------------------------------------------------------------------------

float ship_engine_time(int32_t t) {
  if (t > 6 || t < 0) return 8.0f;
  int32_t ms = t == 6 ? data_rules[158] : data_rules[58 + t];
  return math_fmax(0.001f, (float)ms * 0.001f);
}

float ship_step_seconds(int32_t type) {
  int32_t t = ((type % 8) + 8) % 8;
  int32_t cap = t <= 5 ? data_rules[65 + t] : t == 6 ? data_rules[159] : 0;
  int32_t m = math_imin(base_building_level(10), cap);
  float speed = 1.0f + (float)squad_equipment_bonus(24) * 0.000001f;
  float s = math_fmax(0.001f, (ship_engine_time(t) - (float)m * (float)data_rules[64] * 0.001f) / math_fmax(0.001f, speed));
  return s / (1.0f + (float)card_active_value(13) * 0.01f);
}

float world_boost_time_factor(int32_t boosted) { return boosted ? (float)data_rules[1250] * 0.01f : 1.0f; }

float world_step_seconds() {
  return ship_step_seconds(profile_airship_type()) * world_boost_time_factor(world_boost_in_use);
}

int32_t world_fuel_tenths() {
  int64_t v = (int64_t)world_fuel * 10 + world_fuel_tenth;
  return v > INT32_MAX ? INT32_MAX : v < 0 ? 0 : (int32_t)v;
}

// No message of the game server fills its table of percentage bonuses, so every entry is 0.
int32_t world_server_bonus(int32_t k) { return 0; }

int32_t world_fuel_capacity() {
  int32_t t = ((profile_airship_type() % 7) + 7) % 7;
  int64_t f = t == 6 ? data_rules[173] : data_rules[167 + t];
  int64_t c = ((int64_t)base_building_level(6) * data_rules[174] + 100) * f / 100 + world_fuel_bonus +
              (int64_t)base_building_level(15) * data_rules[286];
  int32_t ci = c > SQUAD_AMOUNT_MAX ? SQUAD_AMOUNT_MAX : c < 0 ? 0 : (int32_t)c;
  return math_percent_bonus(ci, squad_equipment_bonus(25) * 0.0001);
}

int32_t world_base_fuel_cost() { return base_airship_fuel_cost(profile_airship_type()); }

int32_t world_step_fuel_cost(int32_t boosted) {
  int32_t base = world_base_fuel_cost();
  if (!boosted) return base;
  int64_t v = (int64_t)base * data_rules[1251] / 100;
  return v > INT32_MAX ? INT32_MAX : v < 0 ? 0 : (int32_t)v;
}

int32_t world_boost_available() {
  int32_t time = data_rules[1250];
  return time >= 10 && time <= 99 && data_rules[1251] > 0 && (!online_mode || world_boost_allowed);
}

int32_t world_boost_active() {
  return world_boost_on && world_boost_available() && !ship_path_active &&
         world_fuel_tenths() >= world_step_fuel_cost(1);
}

char16_t* world_timer_text(char16_t* out, char16_t* end) {
  int32_t w = math_imax(10, data_rules[246]);
  if (w == 60) return wstr_copy_bounded(out, end, cat(807));
  // Room for the number and three unit words of any length the catalogue allows.
  char16_t d[3 * CATALOG_SLOT_UNITS + 40];
  fmt_duration(d, w);
  out = wstr_copy_bounded(out, end, d);
  return wstr_copy_bounded(out, end, cat(808));
}

// ---- the step -----------------------------------------------------------------------------------

static void dest_off() { ship_dest_set = 0; }

// The fuel wait: the step time is kept in profile word 34 on the game clock (u32 seconds).
static int32_t clock_before(uint32_t now, int32_t deadline) { return (int32_t)(now - (uint32_t)deadline) < 0; }


// Pays the step's fuel or waits for the creep; false when the airship may not move now.
static bool pay_fuel(int32_t x, int32_t y) {
  int32_t* profile = profile_get();
  WorldArrivalNotice& back = world_arrival_notice;
  if (back.armed && back.left_x == x && back.left_y == y) {
    // The step back to the cell left for a battle is free.
    back.armed = 0;
    profile[PROFILE_TRAVEL_RESUME] = 0;
    world_boost_in_use = 0;
    return true;
  }
  int32_t cost = world_base_fuel_cost();
  if (world_fuel_tenths() < cost) {
    world_boost_in_use = 0;
    int32_t packed;
    if (ship_dest_set && world_pack_destination(ship_dest_x, ship_dest_y, &packed)) profile[PROFILE_TRAVEL_DEST] = packed;
    uint32_t now = app_server_clock();
    int32_t wait = math_imax(10, data_rules[246]);
    if (profile[PROFILE_TRAVEL_RESUME] == 0) {
      profile[PROFILE_TRAVEL_RESUME] = (int32_t)(now + (uint32_t)wait);
      char16_t line[UI_NOTICE_MAX + 1];
      char16_t* end = line + UI_NOTICE_MAX + 1;
      char16_t* p = wstr_copy_bounded(line, end, cat(1037));
      world_timer_text(p, end);
      ui_notify(line);
      snd_tone(200.0f, 120.0f, 0.3f, 0.2f, 0);
      save_world();
      return false;
    }
    if (clock_before(now, profile[PROFILE_TRAVEL_RESUME])) return false;
    // A wait period has passed: one free cell, and the next wait starts. A deadline far in the
    // past counts as an hour ago, so a long absence buys no burst of free steps.
    int32_t from = profile[PROFILE_TRAVEL_RESUME];
    uint32_t hour_ago = now - 3600u;
    if ((int32_t)((uint32_t)from - hour_ago) < 0) from = (int32_t)hour_ago;
    profile[PROFILE_TRAVEL_RESUME] = (int32_t)((uint32_t)from + (uint32_t)wait);
    world_block_upload_pending = 1;
    return true;
  }
  profile[PROFILE_TRAVEL_RESUME] = 0;
  int32_t b = world_boost_active();
  if (world_boost_on && world_boost_available() && !b) {
    if (!s_boost_hint_shown) ui_notify(data_text + 16678);
    s_boost_hint_shown = 1;
  } else {
    s_boost_hint_shown = 0;
  }
  world_boost_in_use = b;
  int32_t tenths = world_fuel_tenths() - world_step_fuel_cost(b);
  if (tenths < 0) tenths = 0;
  world_fuel = tenths / 10;
  world_fuel_tenth = tenths % 10;
  return true;
}

void world_step(int32_t x, int32_t y) {
  world_step_pass_through = 0;
  if (net_fail_modal || net_sync_block || game_time < world_popup_cooldown_end) return;
  if (online_mode && profile_level() == 0 && squad_find_marked() < 0) {
    ui_notify(cat(1034));
    dest_off();
    return;
  }
  int32_t dx = axis_delta(x, ship_cell_x), dy = axis_delta(y, ship_cell_y);
  if ((dx == 0 && dy == 0) || dx < -1 || dx > 1 || dy < -1 || dy > 1) return;
  world_target_x = x;
  world_target_y = y;
  int32_t c = world_cell_class(x, y);
  if (world_is_class1_highland(x, y)) {
    ui_notify(cat(1035));
    dest_off();
    return;
  }
  if (online_mode) {
    const uint8_t* ship = world_ship_at(x, y);
    if (ship) {
      dest_off();
      int32_t index = (int32_t)((ship - world_ships[0]) / WORLD_SHIP_BYTES);
      if (index == world_attack_ship) world_substate = 3;
      else ui_notify(cat(1036));
      world_attack_ship = -1;
      return;
    }
  }
  int32_t poi = world_poi_at(x, y);
  if (poi >= 0) {
    dest_off();
    world_substate = 10;
    wui_poi_dialog_index = poi;
    return;
  }
  const WorldEvent* e = world_event_at(x, y);
  if (e) {
    world_engage_event(e);
    return;
  }
  int32_t sub = 0;
  if (world_is_block_cell(x, y)) sub = 8;
  else if (world_is_server_marked_cell(x, y)) sub = 11;
  else if (c == CELL_SITE_GROUND && !world_cell_cleared(x, y) && !world_in_poi_radius(x, y)) {
    if (world_passable_site(x, y)) world_step_pass_through = 1;
    else sub = 1;
  } else if (c == CELL_BUILDING && !world_is_own_id(world_cell_owner(x, y))) {
    sub = 2;
  }
  if (sub) {
    world_substate = sub;
    dest_off();
    return;
  }
  if (!pay_fuel(x, y)) return;
  ship_heading = math_atan2((float)dx, (float)dy);
  ship_offset_x = (float)-dx;
  ship_offset_y = (float)-dy;
  ship_cell_x = x;
  ship_cell_y = y;
  ship_arrival_pending = 1;
  net_send_ship_state();
}

// ---- travel ----------------------------------------------------------------------------------

void world_travel_update() {
  int32_t* profile = profile_get();
  if (ship_path_active || world_event_reply_wait()) return;
  bool held = world_substate != 0 || world_ambush_timer > 0.0f;
  if (held) profile[PROFILE_TRAVEL_RESUME] = 0;
  if (!ship_dest_set || held) return;
  if (math_fabs(ship_offset_x) + math_fabs(ship_offset_y) > 0.02f) return;
  if (ship_dest_x == ship_cell_x && ship_dest_y == ship_cell_y) {
    ship_dest_set = 0;
    profile[PROFILE_TRAVEL_RESUME] = 0;
    return;
  }
  world_plan_route(ship_dest_x, ship_dest_y);
  if (route_path_len <= 0) {
    ship_dest_set = 0;
    profile[PROFILE_TRAVEL_RESUME] = 0;
    ui_notify(cat(1039));
    return;
  }
  if (!s_announced_dest_set || s_announced_x != ship_dest_x || s_announced_y != ship_dest_y) {
    s_announced_dest_set = 1;
    s_announced_x = ship_dest_x;
    s_announced_y = ship_dest_y;
    int32_t k = world_step_fuel_cost(world_boost_active());
    int32_t n = k > 0 ? world_fuel_tenths() / k : 9999;
    if (n < route_path_len) {
      char16_t line[UI_NOTICE_MAX + 1];
      char16_t* end = line + UI_NOTICE_MAX + 1;
      char16_t* p = wstr_copy_bounded(line, end, cat(1040));
      p = fmt_int_bounded(p, end, n);
      p = wstr_copy_bounded(p, end, cat(1041));
      p = fmt_int_bounded(p, end, route_path_len);
      p = wstr_copy_bounded(p, end, cat(1042));
      world_timer_text(p, end);
      ui_notify(line);
    }
  }
  world_step(route_path_x[0], route_path_y[0]);
}

void world_restore_destination() {
  const int32_t* profile = profile_get();
  if (profile[PROFILE_TRAVEL_RESUME] == 0) return;
  world_unpack_destination(profile[PROFILE_TRAVEL_DEST], &ship_dest_x, &ship_dest_y);
  ship_dest_set = 1;
}

// ---- the server's path -------------------------------------------------------------------------

void world_path_next() {
  ServerRoute& r = server_route;
  int32_t count = math_imin(math_imax(0, r.count), SERVER_ROUTE_MAX);
  if (r.next < 0 || r.next >= count) {
    ship_dest_x = ship_cell_x;
    ship_dest_y = ship_cell_y;
    ship_path_active = 0;
    ship_path_dir_x = ship_path_dir_y = 0;
    return;
  }
  WorldCellXY c = r.cells[r.next++];
  int32_t dx = axis_delta(c.x, ship_cell_x), dy = axis_delta(c.y, ship_cell_y);
  ship_heading = math_atan2((float)dx, (float)dy);
  ship_path_dir_x = dx;
  ship_path_dir_y = dy;
  ship_cell_x = c.x;
  ship_cell_y = c.y;
  // The offset is the old cell minus the new one, however far the server's cell lies: the airship
  // glides there at a cell per step time instead of jumping.
  ship_offset_x = (float)-dx;
  ship_offset_y = (float)-dy;
  world_reveal_around();
}

int32_t world_path_step_ms() { return math_imax(SHIP_PATH_MIN_MS, server_route.step_ms); }

void world_deferred_start_update() {
  NetDeferredStart& d = net_deferred_start;
  static uint32_t s_notice_tick;
  world_battle_deferred = d.active;
  if (!d.active) return;
  if (game_state != WORLD || !online_mode || net_state != NET_ONLINE || ship_cell_x != d.ship_x ||
      ship_cell_y != d.ship_y) {
    d.active = world_battle_deferred = 0;
    return;
  }
  if (net_pending_count > 0) {
    uint32_t now = plat_tick_count();
    if (now - s_notice_tick >= 4000u && ui_notice_time <= 0.0f) {
      s_notice_tick = now;
      ui_notify(cat(2573));
    }
    return;
  }
  world_target_x = battle_cell_x = d.x;
  world_target_y = battle_cell_y = d.y;
  d.active = world_battle_deferred = 0;
  battle_start(d.kind, d.flag);
}

void world_travel_reset() {
  s_boost_hint_shown = 0;
  s_announced_dest_set = 0;
  s_announced_x = s_announced_y = 0;
  ship_arrival_pending = 0;
  ship_cell_x = ship_cell_y = 0;
  ship_dest_set = 0;
  ship_dest_x = ship_dest_y = 0;
  ship_heading = 0.0f;
  ship_offset_x = ship_offset_y = 0.0f;
  ship_path_dir_x = ship_path_dir_y = 0;
  world_action_point_cap = 30;
  world_action_points = 0;
  world_boost_in_use = 0;
  world_boost_on = 0;
  world_fuel = 0;
  world_fuel_bonus = 0;
  world_fuel_efficiency = 0.0;
  world_fuel_tenth = 0;
  world_step_pass_through = 0;
  world_substate = 0;
  world_target_x = world_target_y = 0;
}
