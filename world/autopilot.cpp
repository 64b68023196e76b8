// The autopilot: explores on its own one planned step at a time, announces what comes into view,
// starts fights at sites its squad can take, and stops with a reason when it cannot go on.
#include "world/route.h"

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/start.h"
#include "battle/unit.h"
#include "core/math.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/recovery_code.h"
#include "render/camera.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/encounter.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/update.h"
#include "world/world.h"
#include "worldui/worldui.h"

// Drives the airship by writing a destination, remembering it as the planned cell, and comparing
// the two on later calls to tell travelling, arrival and a changed course apart. An update that
// finds the ship settled checks the stop reasons, announces at most one cell and plans the next
// step; otherwise it waits, follows a fight or stops. A fight begun here is marked in the shared
// state, so its result is told apart from that of other fights. Stopping goes through one
// function, which resets that state and withdraws a destination the autopilot set itself.
int32_t world_autopilot_on = 0;
int32_t world_autopilot_interrupted = 0;
int32_t world_site_pass_flag = 0;
WorldAutopilot world_autopilot;

// An index outside the catalogue gives an empty text, which the stop function treats as no notice.
static const char16_t* autopilot_cat(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }

int32_t world_hostile_ship_near() {
  int32_t n = world_ship_count < 0 ? 0 : world_ship_count > WORLD_SHIPS_MAX ? WORLD_SHIPS_MAX : world_ship_count;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* r = world_ships[i];
    // The ship's id is the record's first four bytes, low byte first.
    uint32_t id = (uint32_t)r[0] | (uint32_t)r[1] << 8 | (uint32_t)r[2] << 16 | (uint32_t)r[3] << 24;
    if (id == account_id || id >= WORLD_NON_PLAYER_ID || world_is_friend(id) || world_is_group_member(id)) continue;
    if (world_ship_visibility(i) > 0.0f) return 1;
  }
  return 0;
}

// Scans row by row a disc of radius 8 around the ship: (8, 0) gives 64 and is in, (6, 6) gives 72
// and is out. It returns at the first new cell and records it, so later calls move on to the
// others.
const char16_t* world_find_interesting_cell() {
  WorldAutopilot& a = world_autopilot;
  for (int32_t dy = -8; dy <= 8; dy++) {
    for (int32_t dx = -8; dx <= 8; dx++) {
      if (dx * dx + dy * dy > 64) continue;
      // Added as unsigned so that a sum past the edge of the range wraps instead of being signed
      // overflow.
      int32_t x = (int32_t)((uint32_t)ship_cell_x + (uint32_t)dx), y = (int32_t)((uint32_t)ship_cell_y + (uint32_t)dy);
      if (!world_cell_explored(x, y)) continue;
      bool seen = false;
      int32_t kept = math_imin(a.announced_count, AUTOPILOT_ANNOUNCED);
      for (int32_t k = 0; k < kept && !seen; k++) seen = a.announced_x[k] == x && a.announced_y[k] == y;
      if (seen) continue;
      int32_t text = 0;
      int32_t c = world_cell_class(x, y);
      // The first match decides the text, so an event outranks whatever else lies on the cell.
      if (world_event_at(x, y)) text = 2293;
      else if (world_poi_at(x, y) >= 0) text = 2294;
      else if (c == CELL_SITE_GROUND && !world_cell_cleared(x, y) && world_site_exists(x, y)) text = 2295;
      else if (world_in_server_cell_lists(x, y)) text = 2296;
      else if (c == CELL_BUILDING) {
        uint32_t owner = world_cell_owner(x, y);
        if (owner != 0 && !world_is_own_id(owner)) text = 2296;
      }
      if (!text) continue;
      // Once full, the count cycles through 256..511: at 511 the slot is 255 and the count returns
      // to 256, so it never overflows and the search above still covers the whole ring.
      int32_t slot = a.announced_count % AUTOPILOT_ANNOUNCED;
      a.announced_x[slot] = x;
      a.announced_y[slot] = y;
      // The ring keeps the last 256 cells; past 256 the count only says where the next goes.
      a.announced_count = a.announced_count < AUTOPILOT_ANNOUNCED ? a.announced_count + 1
                                                                  : AUTOPILOT_ANNOUNCED + (slot + 1) % AUTOPILOT_ANNOUNCED;
      return autopilot_cat(text);
    }
  }
  return nullptr;
}

const char16_t* world_autopilot_stop_reason() {
  int32_t tenths = world_fuel_tenths();
  if (tenths < world_base_fuel_cost()) return autopilot_cat(2297);
  // Keeps enough fuel for the way back plus two steps: at 5 tenths a step and distance 10, below
  // 60 tenths stops. The product is 64-bit because the distance can be as large as INT32_MAX.
  int64_t back = (int64_t)math_imax(1, world_step_fuel_cost(world_boost_active())) *
                 ((int64_t)world_nearest_own_distance() + 2);
  if ((int64_t)tenths < back) return autopilot_cat(2298);
  if (online_mode) {
    if (world_points_enabled && (world_action_points <= 0 || world_points_status <= 40 || world_points_fatigue != 0))
      return autopilot_cat(2299);
    if (world_status.received && (world_status.managed || world_status.value <= 40)) return autopilot_cat(2300);
  }
  int32_t selected = 0, recovering = 0;
  for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX; i++) {
    if (!squad_selected[i]) continue;
    selected++;
    if (squad_recovery_left(i) > 0) recovering++;
  }
  // Stops when more than half of the selected members are recovering: 3 of 5 stops (5 < 6), 2 of 4
  // does not. An empty selection passes.
  if (selected < 2 * recovering) return autopilot_cat(2301);
  if (world_hostile_ship_near()) return autopilot_cat(2302);
  return nullptr;
}

void world_autopilot_stop(const char16_t* reason) {
  if (!world_autopilot_on) return;
  WorldAutopilot& a = world_autopilot;
  world_autopilot_on = 0;
  world_autopilot_interrupted = 0;
  a.battles = 0;
  a.auto_battle = a.auto_battle_played = 0;
  bool planned = a.planned;
  a.planned = 0;
  // Only a destination that is still the planned one is withdrawn; one set by anything else stays.
  if (ship_dest_set && planned && ship_dest_x == a.planned_x && ship_dest_y == a.planned_y) {
    ship_dest_x = ship_cell_x;
    ship_dest_y = ship_cell_y;
    ship_dest_set = 0;
    profile_get()[PROFILE_TRAVEL_RESUME] = 0;
  }
  if (reason && reason[0]) {
    ui_notify(reason);
    snd_tone(200.0f, 120.0f, 0.3f, 0.2f, 0);
  }
}

void world_autopilot_update(float dt) {
  if (!world_autopilot_on) return;
  WorldAutopilot& a = world_autopilot;
  uint32_t state = game_state;
  if (state == PLAY) {
    if (a.auto_battle) a.auto_battle_played = 1;
    return;
  }
  if (state == WIN || state == LOSE) {
    // A battle not marked as the autopilot's own falls through to the silent stop below.
    if (a.auto_battle && wmode && world_encounter_kind != 0 && !world_finish_under_way) {
      if (battle_hold) return;
      if (state == WIN) {
        a.auto_battle = a.auto_battle_played = 0;
        battle_finish(1);
      } else {
        world_autopilot_stop(autopilot_cat(2303));
      }
      return;
    }
    world_autopilot_stop(nullptr);
    return;
  }
  if (state != WORLD) {
    world_autopilot_stop(nullptr);
    return;
  }
  if (air_enc_active || crew_fight_active) {
    world_autopilot_stop(autopilot_cat(2302));
    return;
  }
  // These states only pause the autopilot: nothing is reset, and the fight timer below does not
  // run meanwhile.
  if (world_encounter_pending || world_ambush_timer > 0.0f || ship_path_active || wui_events_summary_open ||
      acct_code_dialog || game_time < world_popup_cooldown_end)
    return;
  if (a.auto_battle) {
    // Time counts only while no battle is deferred, requested or pending on the network; more than
    // 20 in total means the fight did not start.
    if (!world_battle_deferred && !battle_request_sent && !net_encounter_pending()) a.auto_battle_timer += dt;
    if (a.auto_battle_timer > 20.0f) world_autopilot_stop(autopilot_cat(2304));
    return;
  }
  if (world_autopilot_interrupted) {
    world_autopilot_stop(autopilot_cat(2305));
    return;
  }
  if (profile_level_below_12()) {
    world_autopilot_stop(nullptr);
    return;
  }
  if (online_mode && net_state != NET_ONLINE) {
    world_autopilot_stop(autopilot_cat(2306));
    return;
  }
  if (world_substate != 0) {
    int32_t reason = world_substate == 4 ? 2308 : 2309;
    // A fight is accepted only when the opened target is the cell the autopilot itself planned.
    if (world_substate == 1 && a.planned && world_target_x == a.planned_x && world_target_y == a.planned_y) {
      if (unit_squad_ready_count() >= 1) {
        a.battles++;
        // Marked before the encounter begins, so the following updates already treat the fight as
        // the autopilot's own.
        a.auto_battle = 1;
        a.auto_battle_played = 0;
        a.auto_battle_timer = 0.0f;
        a.planned = 0;
        world_begin_encounter(1, 1);
        return;
      }
      reason = 2307;
    }
    world_autopilot_stop(autopilot_cat(reason));
    return;
  }
  if (a.planned) {
    // A destination still set means travelling if it matches the plan. Once it is cleared, the
    // ship must stand on the planned cell, or the journey ended elsewhere.
    if (ship_dest_set) {
      if (ship_dest_x == a.planned_x && ship_dest_y == a.planned_y) return;
      world_autopilot_stop(autopilot_cat(2310));
      return;
    }
    if (ship_cell_x != a.planned_x || ship_cell_y != a.planned_y) {
      world_autopilot_stop(autopilot_cat(2311));
      return;
    }
    a.planned = 0;
  } else if (ship_dest_set) {
    world_autopilot_stop(autopilot_cat(2310));
    return;
  }
  // The plan is already cleared here, so later calls come straight back to this point until the
  // ship has settled on its cell.
  if (math_fabs(ship_offset_x) + math_fabs(ship_offset_y) > 0.02f) return;
  if (a.battles >= AUTOPILOT_MAX_BATTLES) {
    world_autopilot_stop(autopilot_cat(2309));
    return;
  }
  if (!net_is_idle()) return;
  const char16_t* reason = world_autopilot_stop_reason();
  if (reason) {
    world_autopilot_stop(reason);
    return;
  }
  const char16_t* seen = world_find_interesting_cell();
  if (seen) {
    ui_notify(seen);
    snd_tone(620.0f, 930.0f, 0.25f, 0.2f, 0);
  }
  int32_t x, y;
  if (!world_plan_explore_step(&x, &y)) {
    world_autopilot_stop(autopilot_cat(2312));
    return;
  }
  // The planned copy is what later updates compare with the ship's destination, so both must be
  // set together.
  ship_dest_x = a.planned_x = x;
  ship_dest_y = a.planned_y = y;
  ship_dest_set = 1;
  a.planned = 1;
  // (11, 11) is the scene position of the airship's own cell, so the view returns to the ship.
  cam_focus_x = cam_focus_z = 11.0f;
}
