// The per-frame step of the airship world, in its fixed order: the base's timers (upgrades,
// airship construction, recovery, offline training), the income check, the motion of the own
// and the other airships, the bombardment and ambush, the world events, arrival, pending
// encounters and the next travel step.
#include "world/update.h"

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/save_files.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/profile_msgs.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/encounter.h"
#include "world/events.h"
#include "world/route.h"
#include "world/scene/overlays.h"
#include "world/server_index.h"
#include "world/cells.h"
#include "world/sky.h"
#include "world/film/film.h"
#include "world/gen.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/world_panels.h"

#include <cstring>

// Drives the airship world from world_update, which does less the further the game is from the
// world screen: the base timers run in the base and the world, while raids, events, arrival and
// travel run in the world alone. Server snapshots wait behind an arrived flag until the update
// copies them into the local levels and end times, ahead of the checks that finish upgrades and
// recoveries. The steps talk through globals: an ambush that runs out sets world_substate, and the
// travel step later in the same frame then holds. world_reset puts this state and that of the
// neighbouring world modules back for a new session.
float world_bombard_timer = 0.0f;
int32_t world_popup_open = 0;
int32_t world_flag = 0;
int32_t world_leave_confirm = 0;
int32_t world_attack_ship = -1;
int32_t world_recentre_pending = 0;
WorldBombardment world_bombardment;
float world_ambush_timer = 0.0f;
int32_t world_raid_alarm = 0;
int32_t world_sight_radius = 0;
int32_t world_finish_under_way = 0;
int32_t world_battle_deferred = 0;
WorldModuleSnapshot world_module_snapshot;
WorldTrainingSnapshot world_training_snapshot;

static uint32_t s_server_clock_memo;  // the game clock of the previous call while server-managed

static const char16_t* update_cat(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }

// Moves v toward 0 by step without crossing it: 0.5 with step 0.2 gives 0.3, and 0.1 gives exactly
// 0, so a finished glide leaves no remainder.
static float toward_zero(float v, float step) { return math_fabs(v) < step ? 0.0f : v - (v > 0.0f ? step : -step); }

// ---- server snapshots ----------------------------------------------------------------------

void world_apply_server_modules() {
  WorldModuleSnapshot& s = world_module_snapshot;
  s.arrived = 0;
  uint32_t c = app_server_clock(), r = s.clock;
  // The age of the snapshot in seconds. The times left in it were counted at r, so each is
  // shortened by e.
  uint32_t e = c - r;
  bool changed = false;
  for (int32_t b = 0; b <= 20; b++) {
    int32_t level = math_imin(world_module_max_level(b), s.levels[b]);
    // Compared before the level is overwritten, so that the base scene is rebuilt only for a real
    // change.
    if (level != base_building_level(b)) changed = true;
    world_set_module_level(b, level);
  }
  world_update_module_tiers();
  for (int32_t slot = 0; slot < 3; slot++) {
    int32_t* w = world_upgrade_slot(slot);
    int32_t building = s.slot_building[slot];
    uint32_t left = (uint32_t)math_imax(0, s.slot_remaining[slot]);
    // The slot holds the building number plus one, and 0 means a free slot; finish_upgrades
    // subtracts the one again.
    w[0] = building > 24 || building < 0 ? 0 : building;
    // Both forms give r + left, because c - e is r: with r = 1000, left = 300 and c = 1040 the end
    // is 1300. An upgrade whose time has run out ends now.
    if (slot == 2) w[1] = (int32_t)(e < left ? r + left : c);
    else w[1] = (int32_t)(e < left ? c + left - e : c);
  }
  // While a request is still unanswered the local recovery times stay as they are.
  if (net_pending_count == 0) {
    for (int32_t i = 0; i < 7; i++) {
      uint32_t v = s.recovery[i];
      // With bit 15 set the lower bits count minutes, otherwise the value is in seconds: 0x8005 is
      // 300 s.
      uint32_t seconds = (v & 0x8000u) ? (v & 0x7FFFu) * 60u : v;
      // 0 means no recovery. One that ended before the snapshot was applied is cleared here, so
      // finish_recoveries gives no notice for it.
      profile_words[PROFILE_RECOVERY + i] = (int32_t)(e < seconds ? c + seconds - e : 0u);
    }
  }
  if (changed && game_state == BASE) battle_reset_for_base();
}

void world_apply_training_levels() {
  WorldTrainingSnapshot& s = world_training_snapshot;
  s.arrived = 0;
  bool changed = false;
  for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX; i++) {
    Unit& u = squad_roster[i];
    int32_t level = math_imin(8, s.levels[i]);
    if (level != u.level) changed = true;
    u.level = level;
    // In the roster, burning holds the training points; world_training_tick tests the same field
    // against the same maximum.
    u.burning = math_imin(SQUAD_TRAINING_MAX, s.training[i]);
  }
  if (changed && game_state == BASE) battle_reset_for_base();
}

// The item kinds whose count the server sends (MSG_SQUAD_STATS_REQUEST [3..38]).
enum { STOCK_COUNTED_KINDS = 36 };

static bool stock_counted(int32_t item) { return item >= 0 && item < STOCK_COUNTED_KINDS; }
// A held item the stock no longer has: counted by the server, not a default weapon, count 0.
static bool stock_gone(int32_t item) {
  // An empty slot (-1) and kinds from 36 up have no server count, so they are never taken away
  // here.
  return stock_counted(item) && !unit_item_is_default_weapon(item) && item_counters[item] == 0;
}

void world_reequip_after_stock() {
  net_stock_changed = 0;
  // Before the first counts arrive the counters say nothing about the stock, and acting on them
  // could strip the squad.
  if (!online_mode || !net_item_counts_received) return;
  for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX; i++) {
    Unit& u = squad_roster[i];
    if (stock_gone(u.weapon)) {
      int32_t k = u.kind;
      // The fallback weapon follows from the unit's kind: kind 2 gets item 2, kind 5 gets item 16,
      // and kind 25 gets item 1.
      u.weapon = k == 25 ? 1 : k > 3 ? k + 11 : k;
      u.ammo = u.weapon >= 0 && u.weapon < ITEM_TYPE_COUNT ? data_item_types[u.weapon].magazine : 0;
    }
    if (stock_gone(u.item2)) {
      u.item2 = -1;
      u.item2_ammo = 0;
    }
  }
  int32_t old_len = math_imax(0, math_imin(SQUAD_STASH_MAX, squad_stash_len));
  int32_t old[SQUAD_STASH_MAX];
  // The stash is rewritten in place below, so the old entries are read from this copy.
  std::memcpy(old, squad_stash, sizeof(int32_t) * (size_t)old_len);
  int32_t n = 0;
  for (int32_t j = 0; j < old_len; j++)
    if (unit_item_is_default_weapon(old[j])) squad_stash[n++] = old[j];
  // After the default weapons, the stash is refilled in rising order of kind. Entries that are
  // neither default weapons nor stockable drop out.
  for (int32_t kind = 0; kind <= ITEM_ID_MAX && n < SQUAD_STASH_MAX; kind++) {
    if (!item_is_stockable(kind) || unit_item_is_default_weapon(kind)) continue;
    if (stock_counted(kind)) {
      // Copies in the squad's hands are part of the count: 5 counted and 2 held leave 3 for the
      // stash. The replacements above must come first, or lost items would still count as held.
      int32_t copies = item_counters[kind] - squad_item_holders(kind);
      for (int32_t c = 0; c < copies && n < SQUAD_STASH_MAX; c++) squad_stash[n++] = kind;
    } else {
      for (int32_t j = 0; j < old_len && n < SQUAD_STASH_MAX; j++)
        if (old[j] == kind) squad_stash[n++] = kind;
    }
  }
  squad_stash_len = n;
}

void world_finish_online_battle() {
  // The flag is up during battle_finish, so a call that comes back here meanwhile does nothing.
  if (!online_mode || world_finish_under_way) return;
  // A reported engagement's end screen waits for the player, who reads what the server paid.
  if (world_engagement_report != ENGAGEMENT_NONE) return;
  int32_t kind = world_encounter_kind;
  // Kind 4 waits as long as world_battle_can_leave holds; the other kinds are finished here only
  // for a local ship battle.
  if (kind == 4 && world_battle_can_leave()) return;
  if (kind != 4 && !world_local_ship_battle) return;
  if (game_state != WIN && game_state != LOSE) return;
  world_finish_under_way = 1;
  // The stock counted from here: the result screen shows what this finish brings, not what the
  // server changed in the stock while the battle ran.
  base_stocks_at_start[0] = base_stocks[0];
  base_stocks_at_start[1] = base_stocks[1];
  battle_finish(1);
  world_finish_under_way = 0;
}

// ---- base timers -------------------------------------------------------------------------------

void world_training_tick() {
  int32_t level = base_building_level(14);
  if (online_mode || level <= 0) return;
  int32_t* profile = profile_get();
  uint32_t now = app_server_clock();
  // Seconds per training round: level 5 gives 15000 - 6000 = 9000. The floor of 1 keeps the loop
  // below finite at high levels.
  uint32_t p = (uint32_t)math_imax(1, 15000 - 1200 * level);
  uint32_t last = (uint32_t)profile[PROFILE_TRAINING_CLOCK];
  // A clock that was never set, or that lies in the future, starts from now and earns nothing yet.
  if (last == 0 || (int32_t)(now - last) < 0) last = now;
  // Limits the backlog to one round plus the catch-up time, however long the player was away.
  if (now - last > p + (uint32_t)WORLD_CATCHUP_SECONDS) last = now - p - (uint32_t)WORLD_CATCHUP_SECONDS;
  bool trained = false;
  while (now - last >= p) {
    last += p;
    int32_t pick = -1;
    for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX; i++) {
      const Unit& u = squad_roster[i];
      if (squad_selected[i] || u.level >= 8 || u.burning >= SQUAD_TRAINING_MAX) continue;
      // The lowest level wins, and the strict comparison leaves a tie with the earlier unit in the
      // roster. The choice is made anew each round, so several rounds can go to different units.
      if (pick < 0 || u.level < squad_roster[pick].level) pick = i;
    }
    // The round is used up even with nobody to train, so idle time is not saved for later.
    if (pick < 0) continue;
    Unit* u = &squad_roster[pick];
    world_add_training(u, 8);
    char16_t line[UI_NOTICE_MAX + 1];
    char16_t* end = line + UI_NOTICE_MAX + 1;
    wstr_copy_bounded(wstr_copy_bounded(line, end, u->name ? u->name : u""), end, update_cat(1076));
    ui_notify(line);
    trained = true;
  }
  // Keeps the unused part of a round: with a period of 9000 s, a clock left 1000 s behind now
  // needs only 8000 s more.
  profile[PROFILE_TRAINING_CLOCK] = (int32_t)last;
  if (trained) {
    save_world();
    if (game_state == BASE) battle_reset_for_base();
  }
}

static void finish_upgrades() {
  for (int32_t slot = 0; slot < 3; slot++) {
    int32_t* w = world_upgrade_slot(slot);
    int32_t b = w[0] - 1;
    if (w[0] <= 0 || world_upgrade_seconds_left(slot) > 0) continue;
    // Freed before the range check, so a number without a building cannot block the slot.
    w[0] = 0;
    if (b >= BASE_BUILDINGS) continue;
    int32_t level = math_imin(world_module_max_level(b), base_building_level(b) + 1);
    world_set_module_level(b, level);
    world_update_module_tiers();
    char16_t line[UI_NOTICE_MAX + 1];
    char16_t* end = line + UI_NOTICE_MAX + 1;
    char16_t* p = wstr_copy_bounded(line, end, update_cat(1077));
    p = wstr_copy_bounded(p, end, base_building_name(b));
    p = wstr_copy_bounded(p, end, update_cat(1078));
    fmt_int_bounded(p, end, level);
    ui_notify(line);
    snd_tone(440.0f, 880.0f, 0.5f, 0.25f, 0);
    if (game_state == BASE) battle_reset_for_base();
    save_world();
  }
}

static void finish_recoveries() {
  uint32_t now = app_server_clock();
  for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX; i++) {
    int32_t& deadline = profile_words[PROFILE_RECOVERY + i];
    // The signed difference keeps the comparison right when the 32-bit clock wraps around.
    if (deadline == 0 || (int32_t)(now - (uint32_t)deadline) < 0) continue;
    deadline = 0;
    const Unit& u = squad_roster[i];
    char16_t line[UI_NOTICE_MAX + 1];
    char16_t* end = line + UI_NOTICE_MAX + 1;
    wstr_copy_bounded(wstr_copy_bounded(line, end, u.name ? u.name : u""), end, update_cat(1080));
    ui_notify(line);
    save_world();
  }
}

// While the server counts the base's timers, the client's end times wait for it.
static void hold_server_timers() {
  if (!world_server_managed()) {
    // Forgetting the clock makes the next managed call only take a new starting point, without
    // adding the time in between.
    s_server_clock_memo = 0;
    return;
  }
  uint32_t g = app_server_clock();
  if (s_server_clock_memo != 0 && (int32_t)(g - s_server_clock_memo) > 0) {
    // Moving each end time by the time passed keeps the time left constant: an end of 500 at clock
    // 400 becomes 503 at clock 403, still 100 s away. The local checks therefore do not finish
    // what the server is counting.
    uint32_t d = g - s_server_clock_memo;
    for (int32_t slot = 0; slot < 3; slot++) {
      int32_t* w = world_upgrade_slot(slot);
      if (w[0] > 0) w[1] = (int32_t)((uint32_t)w[1] + d);
    }
    if (base_ship_in_construction())
      profile_words[PROFILE_AIRSHIP_END] = (int32_t)((uint32_t)profile_words[PROFILE_AIRSHIP_END] + d);
  }
  s_server_clock_memo = g;
}

// ---- motion and the world's timers ----------------------------------------------------------

static void move_other_ships(float dt) {
  int32_t n = math_imin(math_imax(0, world_ship_count), WORLD_SHIPS_MAX);
  for (int32_t i = 0; i < n; i++) {
    WorldShipMotion& m = world_ship_motion[i];
    float lag = math_fmax(math_fabs(m.offset_x), math_fabs(m.offset_y));
    // A ship up to about 1.13 cells behind moves one cell per engine time. Beyond that it speeds
    // up to catch up: 2.8 cells behind gives 6 cells per engine time.
    float step = math_fmax(1.0f, (lag - 0.8f) * 3.0f) * dt / ship_engine_time(world_ships[i][68] % 8);
    m.offset_x = toward_zero(m.offset_x, step);
    m.offset_y = toward_zero(m.offset_y, step);
    // Wrapping the difference turns the ship the short way round, and the cap stops a long frame
    // from turning past the target.
    m.heading += math_fmin(1.0f, 3.0f * dt) * math_wrap_angle(m.target_heading - m.heading);
  }
}

static void move_own_ship(float dt) {
  float u = world_step_seconds();
  if (ship_path_active) {
    u = math_fmax(0.001f, (float)world_path_step_ms() * 0.001f);
    // Takes the next cell before the offsets move, so the following leg starts in this same frame
    // without a pause.
    if (math_fabs(ship_offset_x) + math_fabs(ship_offset_y) < 0.02f) world_path_next();
  }
  // Each axis shrinks at its own full rate, so a diagonal step takes as long as a straight one.
  ship_offset_x = toward_zero(ship_offset_x, dt / u);
  ship_offset_y = toward_zero(ship_offset_y, dt / u);
}

static void run_bombardment(float dt) {
  WorldBombardment& b = world_bombardment;
  if (b.timer <= 0.0f) return;
  // The timer counts down from 2.6 s, so this is the time already played, and the hits are placed
  // on that scale.
  float before = 2.6f - b.timer;
  b.timer -= dt;
  float after = 2.6f - b.timer;
  for (int32_t i = 0; i < 8; i++) {
    float at = 0.55f + 0.22f * (float)i;
    // A hit goes off in the one frame where before < at <= after. The eight times run from 0.55 to
    // 2.09 s, and a long frame can set off several.
    if (before >= at || after < at) continue;
    snd_noise(0.45f, 1100.0f, 1100.0f, 0.35f);
    cam_shake = math_fmax(cam_shake, 0.45f);
    float sx, sz;
    world_cell_to_scene((int32_t)((uint32_t)b.x - (uint32_t)ship_cell_x), (int32_t)((uint32_t)b.y - (uint32_t)ship_cell_y), &sx,
                        &sz);
    // The scatter depends on the hit number alone, so every bombardment lands in the same pattern
    // around its cell.
    Vec3 pos = vec3_make(sx + 0.32f * math_sin(2.3f * (float)i), 0.6f, sz + 0.32f * math_cos(1.7f * (float)i));
    fx_light_add(&pos, 0.45f, 1.0f, 0.6f, 0.25f, 5.0f, 9.0f);
  }
  if (b.timer <= 0.0f) {
    b.timer = 0.0f;
    b.done = 1;
  }
  world_bombard_timer = b.timer;
}

static void run_ambush(float dt) {
  // The raid ends with its battle: back in the world with nothing open and nothing asked.
  if (world_raid_alarm && world_ambush_timer <= 0.0f && world_substate == 0 && world_encounter_pending == ENC_NONE &&
      !world_battle_deferred && !net_encounter_pending())
    world_raid_alarm = 0;
  if (world_ambush_timer <= 0.0f) return;
  float before = world_ambush_timer;
  world_ambush_timer -= dt;
  // Testing the crossing of 0.8 s plays the warning blast once, not in every frame after it.
  if (before > 0.8f && world_ambush_timer <= 0.8f) {
    snd_noise(0.9f, 900.0f, 900.0f, 0.5f);
    snd_tone(90.0f, 35.0f, 0.9f, 0.4f, 0);
    cam_shake = math_fmax(cam_shake, 0.9f);
    Vec3 pos = vec3_make(11.0f, 1.0f, 11.0f);
    fx_light_add(&pos, 0.6f, 1.0f, 0.6f, 0.25f, 9.0f, 6.0f);
  }
  if (world_ambush_timer > 0.0f) return;
  // Near a point of interest the raid is put off by 5 s at a time until the airship has left the
  // radius.
  if (world_in_poi_radius(ship_cell_x, ship_cell_y)) {
    world_ambush_timer = 5.0f;
    return;
  }
  world_ambush_timer = 0.0f;
  // A nonzero substate also holds world_travel_update, so the airship does not travel on, and it
  // keeps the alarm up at the test above.
  world_substate = 4;
  world_raid_alarm = 1;
  ui_show_center_banner(update_cat(1081));
  snd_tone(700.0f, 180.0f, 0.6f, 0.3f, 0);
}

// ---- the step ----------------------------------------------------------------------------------

void world_reset_online_state() {
  // The server's cell kinds: both windows, both lists and the marker entries.
  server_grid_a.received = server_grid_b.received = 0;
  world_cell_list_a_count = world_cell_list_b_count = 0;
  world_marker_entry_count = 0;
  world_autopilot = WorldAutopilot{};
  world_autopilot_on = 0;
  world_ship_count = 0;
  std::memset(world_ship_motion, 0, sizeof world_ship_motion);
  std::memset(world_ship_status, 0, sizeof world_ship_status);
  world_site_count = 0;
  server_site_count = 0;
  server_site2_count = 0;
  world_server_index_reset();
  cell_bonus_count = 0;
  world_home_x = world_home_y = 0;
  world_events_clear();
}

// Everything that outlives a frame must be set back here, or it leaks into the next session. A new
// global in this file needs a line in the last group.
void world_reset() {
  world_reset_online_state();
  world_travel_reset();
  world_income_reset();
  world_cells_reset();
  world_sky_reset();
  film_reset();
  // The squads' labels the last scene listed, which stand until a scene lists its own: none is
  // left for an interface frame drawn before the next scene.
  world_squad_label_count = 0;
  // The generated world is rebuilt for the next session's seed from nothing.
  if (!wgen_test_keep_caches) wgen_clear_caches();
  world_arrival_clear();
  world_route_forget();
  world_route_view = WorldRouteView{};
  route_path_len = 0;
  std::memset(route_path_x, 0, sizeof route_path_x);
  std::memset(route_path_y, 0, sizeof route_path_y);
  route_risky = 0;
  world_pickup_burst = WorldPickupBurst{-1000.0f, 0, 0, 0};
  world_autopilot_interrupted = 0;
  world_site_pass_flag = 0;
  // The encounter under way and what the last battle reported.
  world_arrival_notice = {};
  world_battle_flag = 0;
  world_battle_report = {};
  world_engagement_report = ENGAGEMENT_NONE;
  world_deck_x = world_deck_y = -1;
  world_encounter = {};
  world_encounter_kind = 0;
  world_encounter_pending = ENC_NONE;
  world_last_move_tick = 0;
  world_last_move_x = world_last_move_y = 0;
  world_local_ship_battle = 0;
  world_pod_landing = 0;
  world_ship_battle_retry = 0;
  world_ship_battle_variant = 1;
  std::memset(world_events, 0, sizeof world_events);
  // The bases and pop-ups.
  net_roster_lock_mask = 0;
  world_base_selected = 0;
  world_base_view = {};
  std::memset(world_building_tiers, 0, sizeof world_building_tiers);
  std::memset(world_module_levels_hi, 0, sizeof world_module_levels_hi);
  world_center_text = u"";
  // world_step refuses to move before the cooldown's end, so an old end time would block the first
  // steps of a new session.
  world_popup_cooldown_start = world_popup_cooldown_end = 0.0f;
  std::memset(world_popup_rect, 0, sizeof world_popup_rect);
  world_popup_time = -1.0f;
  world_scene_danger = 0;
  // This file's step.
  s_server_clock_memo = 0;
  world_ambush_timer = 0.0f;
  world_raid_alarm = 0;
  // Must be -1 and not 0: world_step compares it with a ship index, and 0 is the first ship.
  world_attack_ship = -1;
  world_battle_deferred = 0;
  world_bombard_timer = 0.0f;
  world_bombardment = {};
  world_finish_under_way = 0;
  world_flag = 0;
  world_leave_confirm = 0;
  world_module_snapshot = {};
  world_popup_open = 0;
  world_recentre_pending = 0;
  world_sight_radius = 0;
  world_training_snapshot = {};
}

void world_update(float dt) {
  if (net_fail_modal || net_sync_block) return;
  int32_t bonus = world_membership_bonus_byte(5);
  // The bonus loses a share of itself: with a bonus of 10 and a divisor of 5 it adds 8. The floor
  // of 1 prevents a division by zero, and at 1 the bonus cancels out.
  world_sight_radius = world_building_tiers[2] + data_rules[503] + bonus - bonus / math_imax(1, data_rules[1147]);
  if (game_state == PLAY && battle_hold) {
    // A hold of 2 lets one more frame pass before the battle is resolved.
    if (battle_hold == 2) battle_hold = 1;
    else battle_auto_resolve();
  }
  if (!wmode) return;
  world_deferred_start_update();
  world_finish_online_battle();
  world_autopilot_update(dt);
  ui_notice_time -= dt;
  // Must run before the snapshot is applied, or the fresh end times would be moved by time that
  // the snapshot already accounts for.
  hold_server_timers();
  // Read after the deferred start and the battle finish, so a screen change made there counts at
  // once. The rest of this frame keeps to this copy.
  uint32_t state = game_state;
  bool base_or_world = state == BASE || state == WORLD;
  if (base_or_world) {
    if (world_module_snapshot.arrived) world_apply_server_modules();
    // Unlike the module snapshot, this one waits with its flag still set until no request is open.
    if (world_training_snapshot.arrived && net_pending_count == 0) world_apply_training_levels();
    if (net_stock_changed && net_pending_count == 0) {
      world_reequip_after_stock();
      if (state == BASE) battle_reset_for_base();
    }
    world_training_tick();
  }
  ui_result_time = math_fmax(0.0f, ui_result_time - dt);
  net_request_cooldown = math_fmax(0.0f, net_request_cooldown - dt);
  wui_ability_cooldown = math_fmax(0.0f, wui_ability_cooldown - dt);
  if (base_or_world) {
    finish_upgrades();
    base_airship_construction_tick();
    finish_recoveries();
  }
  world_income_timer += dt;
  if (world_income_timer > 2.0f) {
    // Starting again from 0 gives a single income check after a long frame. A battle skips its
    // check instead of postponing it.
    world_income_timer = 0.0f;
    bool battle = world_battle_flag && (state == PLAY || state == WIN || state == LOSE);
    if (!battle) world_income_tick();
  }
  if (!base_or_world) return;
  move_other_ships(dt);
  // Runs in the base too, so a glide begun in the world goes on while the player is in the base.
  move_own_ship(dt);
  if (state != WORLD) return;
  run_bombardment(dt);
  run_ambush(dt);
  world_events_update();
  // world_step moves the cell at once and leaves the glide to the offsets, so the arrival waits
  // until the airship is drawn on its cell.
  if (ship_arrival_pending && math_fabs(ship_offset_x) + math_fabs(ship_offset_y) < 0.02f) {
    ship_arrival_pending = 0;
    world_arrive();
  }
  world_encounter_update(dt);
  world_arrival_notice_update();
  // Comes after the arrival and the encounters, so that a substate they set holds the journey
  // before the next step is paid for.
  world_travel_update();
  world_route_view_update();
}
