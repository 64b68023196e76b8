// Starting a world battle and replaying it. Offline every kind starts at once; online the
// permission exchange belongs to the online client (net_battle_permission), which calls
// battle_start again when the reply has come (battle_reply_ok set).
#include "battle/start.h"

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/duel.h"
#include "battle/mapgen.h"
#include "factory/factory.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "squad/goals.h"
#include "battle/operation.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/handlers.h"
#include "net/net.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/encounter.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/update.h"
#include "world/world.h"

#include <cstring>

BattleRetrySave battle_retry_save;
int32_t battle_reply_ok = 0;
int32_t battle_query_ok = 0;
int32_t battle_request_sent = 0;
int32_t battle_retry_waiting = 0;
char16_t battle_title[BATTLE_TITLE_UNITS];

// The title shown while the battle runs: a bounded copy, since some titles are built.
static void set_title(const char16_t* text) {
  wstr_copy_bounded(battle_title, battle_title + BATTLE_TITLE_UNITS, text);
}

int32_t battle_mods[12];
int32_t battle_world_obj = 0;
int32_t battle_world_mission = 0;
int32_t battle_gear_need = 0;

void battle_clear_mission() { battle_world_mission = 0; }
int32_t battle_query_mods[2];
uint8_t battle_enemy_squad[32];

// The opposing squad's members come as the 32-byte summary alone: no modifier records of theirs
// reach the client, so each enters the battle with its modifiers cleared.
int32_t battle_enemy_squad_modifiers(int32_t row, double* out) { return 0; }
const char16_t* battle_enemy_name = u"";
int32_t battle_garrison = 0;
int32_t battle_is_auto = 0;
int32_t battle_special_mode = 0;
int32_t battle_world_map = 0;
int32_t battle_world_level = 0;
int32_t battle_world_condition = 0;
int32_t battle_site_kind = -1;
int32_t battle_cell_x = 0, battle_cell_y = 0;

int32_t battle_query_delta = 0;

static const char16_t* catalogue(int32_t n) {
  return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u"";
}

// Set while a retry runs its start again: the local start then puts back what the retried
// battle began with before it saves anew, once the set-up can no longer refuse. Online the start
// may instead wait for the server's permission, and until that comes the battle on the end
// screen stays as it was fought.
static bool s_retry_starting = false;

static void restore_for_retry() {
  const BattleRetrySave* s = &battle_retry_save;
  rng_state = s->rng;
  base_losses_total = s->losses;
  base_kills_total = s->kills;
  unit_recruit_counter = s->recruit_counter;
  squad_stash_len = s->stash_len;
  std::memcpy(squad_stash, s->stash, sizeof squad_stash);
}

static void save_for_retry(int32_t kind) {
  BattleRetrySave* s = &battle_retry_save;
  s->valid = 1;
  s->kind = kind;
  s->ship_engagement = 0;
  s->rng = rng_state;
  s->losses = base_losses_total;
  s->kills = base_kills_total;
  s->recruit_counter = unit_recruit_counter;
  s->stash_len = squad_stash_len < 0 ? 0 : (squad_stash_len > SQUAD_STASH_MAX ? SQUAD_STASH_MAX : squad_stash_len);
  std::memcpy(s->stash, squad_stash, sizeof s->stash);
}

// The nick of captured site s (12 units, the last always 0) appended.
static char16_t* site_name(char16_t* p, char16_t* end, int32_t s) {
  char16_t nick[12];
  for (int32_t i = 0; i < 11; i++) nick[i] = (char16_t)(world_sites[s][12 + 2 * i] | world_sites[s][13 + 2 * i] << 8);
  nick[11] = 0;
  return wstr_copy_bounded(p, end, nick);
}

// A special item (kinds 16..23) is held by a soldier of the squad or lies in the stash.
static bool squad_holds_gear(int32_t item) {
  return squad_item_holders(item) > 0 || squad_stash_count_item(item) > 0;
}

// Enemies given without a record of them: a squad of four (member i: type i, level 2, item i).
static void default_enemy_squad() {
  std::memset(battle_enemy_squad, 0, sizeof battle_enemy_squad);
  for (int32_t i = 0; i < 4; i++) {
    battle_enemy_squad[4 * i] = (uint8_t)i;
    battle_enemy_squad[4 * i + 1] = 2;
    battle_enemy_squad[4 * i + 2] = (uint8_t)i;
  }
  battle_enemy_squad[28] = 4;
}

// A foreign building: its title and objective by kind, a fixed layout on some, and the owner's
// squad and garrison when another player holds it.
static void apply_building(int32_t x, int32_t y) {
  static const int8_t k_objective[8] = {5, 11, 8, 1, 0, 2, 8, 0};
  static const int8_t k_map[8] = {6, 7, 4, 5, 0, 4, 6, 2};
  int32_t b = world_building_kind(x, y) & 7;
  set_title(catalogue(837 + b));
  battle_world_obj = k_objective[b];
  if (b == 1 || b == 4 || b == 6 || b == 7 || (hash_cell((uint32_t)x, (uint32_t)y, 6) & 1u)) {
    battle_site_kind = b;
    battle_world_obj = b == 5 ? 2 : 0;
  } else {
    battle_world_map = k_map[b];
  }
  uint32_t owner = world_cell_owner(x, y);
  if (owner != 0 && !world_is_own_id(owner)) {
    battle_world_obj = 0;
    battle_special_mode = 1;
    static char16_t s_name[40];
    char16_t* end = s_name + 40;
    char16_t* p = wstr_copy_bounded(s_name, end, catalogue(1048));
    int32_t s = world_captured_site_at(x, y);
    if (s >= 0) {
      std::memcpy(battle_enemy_squad, world_sites[s] + 38, sizeof battle_enemy_squad);
      site_name(p, end, s);
      battle_enemy_name = s_name;
      int32_t g = world_site_garrison[s];
      battle_garrison = g >> 8;
      world_site_battle_modifiers(g & 0xFF, g >> 8);
    } else {
      // No record of the owner's squad: a default squad of four.
      default_enemy_squad();
      battle_enemy_name = catalogue(796);
    }
    return;
  }
  if (b != BUILDING_SPECIAL) return;
  static const int8_t k_person[8] = {0, 1, 2, 3, 18, 19, 20, 25};
  if (world_is_special_site(x, y)) {
    int32_t n = world_cell_gear_need(x, y);
    if (n >= 0 && n < 8 && !squad_holds_gear(16 + n) && squad_count < SQUAD_ROSTER_MAX) {
      battle_gear_need = n + 1;
      battle_world_mission = k_person[n];
    }
  } else {
    for (int32_t kind = 18; kind <= 20 && !battle_world_mission; kind++) {
      bool held = false;
      for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX; i++) held = held || squad_roster[i].kind == kind;
      if (!held) battle_world_mission = kind;
    }
  }
  if (battle_world_mission == 20) battle_world_obj = 14;
}

// The engaged world event: its title, objective by kind, level and map.
static void apply_event() {
  static const int8_t k_objective[11] = {12, 10, 7, 6, 9, 1, 5, 8, 11, 3, 4};
  const WorldEvent& e = world_engage_target;
  int32_t kind = ((e.kind % 11) + 11) % 11;
  const NetEncounterReply& r = net_encounter_reply;
  if (world_is_engaged_event(&e)) set_title(world_engaged_event_title());
  else set_title(world_event_title(&e));
  battle_world_obj = k_objective[kind];
  if (contract_is_special(e.id, e.kind) && (!online_mode || (r.flags & 0x20))) {
    battle_world_obj = 15;
    battle_op_contract = e.id;
    set_title(contract_title(e.id, e.kind));
  }
  if (online_mode && (r.flags & 1)) battle_world_level = math_imax(1, math_imin(40, world_event_base_level(&e) + r.level_delta));
  else battle_world_level = world_event_level(&e);
  battle_world_map = world_site_type(&e);
}

// What the kind sets of the world battle's parameters.
static void apply_kind(int32_t kind, int32_t x, int32_t y) {
  switch (kind) {
    case 1: {
      uint32_t h = hash_cell((uint32_t)x, (uint32_t)y, 5) % 10u;
      battle_world_obj = h <= 5 ? 0 : (h <= 7 ? 13 : 9);
      if (world_site_exists(x, y)) {
        set_title(catalogue(1047));
        battle_world_obj = 0;
        battle_world_level = world_site_level(x, y);
        battle_site_kind = 2;
      }
      int32_t s = world_captured_site_at(x, y);
      if (s >= 0 && world_visible_site_at(x, y)) {
        int32_t g = world_site_garrison[s];
        battle_garrison = g >> 8;
        world_site_battle_modifiers(g & 0xFF, g >> 8);
        char16_t* end = battle_title + BATTLE_TITLE_UNITS;
        char16_t* p = wstr_copy_bounded(battle_title, end, catalogue(1047));
        p = wstr_copy_bounded(p, end, data_text + 16743);
        p = wstr_copy_bounded(p, end, catalogue(1048));
        site_name(p, end, s);
      }
      break;
    }
    case 2: apply_building(x, y); break;
    case 6: apply_event(); break;
    case 3:
      // Another player's airship: its squad and name, given enemies; a duel's host takes its
      // opponents and their name from the duel instead.
      battle_special_mode = 1;
      set_title(catalogue(1052));
      if (battle_duel == 1) battle_enemy_name = duel_opponent_name;
      break;
    // Kind 4 is the engagement of another airship, or the raid on the own one that an ambush
    // sets off: that battle is titled as the raid.
    case 4: set_title(world_raid_alarm ? data_text + 16729 : catalogue(1046)); break;
    case 9:
      set_title(catalogue(1051));
      battle_world_obj = 2;
      battle_world_level = battle_world_level + 2 > 40 ? 40 : battle_world_level + 2;
      break;
    case 12:
      set_title(catalogue(1050));
      battle_world_obj = 0;
      battle_world_level = battle_world_level + 3 > 40 ? 40 : battle_world_level + 3;
      break;
    case 15:
      set_title(catalogue(1049));
      battle_world_obj = 0;
      battle_world_level = world_site_level(x, y);
      break;
    default: break;
  }
}

// A bombardment ordered on the battle cell weakens and alerts every enemy; it is used up either way.
static void apply_bombardment(int32_t x, int32_t y) {
  WorldBombardment& b = world_bombardment;
  bool hit = b.pending && b.x == x && b.y == y;
  b.pending = 0;
  if (!hit) return;
  for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
    Unit* u = &battle_units[i];
    if (!u->alive || u->side == 0) continue;
    int32_t percent = 30 + rng_int(21);
    int32_t loss = (int32_t)((int64_t)u->max_hp * percent / 100);
    u->hp = math_imax(1, u->hp - loss);
    u->alerted = 1;
  }
  battle_alarm = 1;
  ui_show_banner(catalogue(1053));
  ui_banner_time = 8.0f;
}

static void local_start(int32_t kind, int32_t flag) {
  if (kind == 14) {  // the factory starts from its own lobby, with the world's dialogs closed
    world_substate = 0;
    fac_start_from_lobby();
    return;
  }
  int32_t x = battle_cell_x, y = battle_cell_y;
  // Kind 3 fights the airship on the cell: none there, nothing starts.
  uint8_t ship_squad[32];
  uint32_t ship_id = 0;
  const char16_t* ship_name = u"";
  if (kind == 3 && battle_duel != 1 && !world_ship_record_at(x, y, ship_squad, &ship_id, &ship_name)) return;
  // Without the battle rules the set-up refuses. That is asked before anything of the start
  // changes: a retry refused here leaves the battle on the end screen as it was fought (its
  // record, the campaign's kills and the stash), and the permission it came with is used up.
  if (!battle_begin_allowed()) {
    battle_query_ok = battle_reply_ok = 0;
    battle_retry_waiting = 0;
    return;
  }
  battle_first_turn_bonus = profile_airship_type() == 6 && kind != 3 && kind != 5;
  battle_is_auto = flag;
  // Every start keeps its own record, so that a retry always replays the battle it follows.
  if (s_retry_starting) restore_for_retry();
  save_for_retry(kind);
  battle_world_mission = battle_gear_need = battle_special_mode = battle_garrison = 0;
  battle_site_kind = -1;
  world_encounter_kind = kind;
  world_battle_flag = 1;
  int64_t level = (int64_t)world_poi_kind_near(x, y) + world_cell_danger(x, y);
  battle_world_level = level > 40 ? 40 : (level < 0 ? 0 : (int32_t)level);
  battle_world_obj = 0;
  battle_world_map = world_cell_visual_type(x, y);
  set_title(catalogue(1045));
  battle_mods[10] = battle_mods[11] = 0;
  apply_kind(kind, x, y);
  if (kind == 3 && battle_duel != 1) {
    std::memcpy(battle_enemy_squad, ship_squad, sizeof battle_enemy_squad);
    battle_enemy_name = ship_name ? ship_name : u"";
  }
  if (battle_query_ok && !battle_special_mode) {
    int32_t l = battle_world_level + battle_query_delta;
    battle_world_level = l < 0 ? 0 : (l > 40 ? 40 : l);
  } else {
    battle_query_mods[0] = battle_query_mods[1] = 0;
  }
  battle_query_ok = 0;
  battle_retry_waiting = 0;
  battle_begin();
  battle_reply_ok = 0;
  if (game_state == PLAY) world_apply_fatigue();
  battle_auto_play = 0;
  battle_site_kind = -1;
  if (game_state != PLAY) {  // the set-up refused: no world battle runs
    world_battle_flag = 0;
    return;
  }
  if (flag) {
    battle_landing_snap();
    battle_hold = 2;
  }
  apply_bombardment(x, y);
  if (wmode && !battle_duel && kind != 7) {
    battle_world_condition = profile_airship_type() % 6;
    if (battle_world_condition == 2) {
      for (int32_t i = 0; i < battle_squad_count; i++) {
        Unit* u = &battle_units[i];
        if (u->alive && u->side == 0 && unit_kind_is_soldier(u->kind)) {
          u->grenades++;
          u->charges++;
        }
      }
    }
    // Conditions 1 to 3 change the battle and say so; the others change nothing (and the slot
    // after the third's line is another text).
    if (battle_world_condition >= 1 && battle_world_condition <= 3) {
      ui_show_banner(catalogue(1054 + battle_world_condition));
      ui_banner_time = 7.0f;
    }
  } else {
    battle_world_condition = -1;
  }
}

void battle_start(int32_t kind, int32_t flag) {
  // Online, kinds of the request set wait for the server's permission: the online client sends
  // the request (and the query) and calls back here once the answers have come.
  if (online_mode && kind >= 0 && kind <= 15 && ((NET_BATTLE_REQUEST_KINDS >> kind) & 1) &&
      !net_battle_permission(kind, flag))
    return;
  local_start(kind, flag);
}

int32_t battle_retry_offered() {
  if (!battle_retry_save.valid) return 0;
  return !online_mode || (net_state == NET_ONLINE && net_pending_count == 0);
}

void battle_retry() {
  const BattleRetrySave* s = &battle_retry_save;
  if (!s->valid) return;  // nothing was saved for a battle that can be retried
  s_retry_starting = true;
  world_target_x = battle_cell_x;
  world_target_y = battle_cell_y;
  if (s->ship_engagement) {
    // The engagement replays as a retry; while the server's permission is awaited the battle on
    // the end screen stays what it was, a retry or not.
    int32_t was = world_ship_battle_retry;
    world_ship_battle_retry = 1;
    world_engage_ship(0);
    if (game_state != PLAY) world_ship_battle_retry = was;
  } else {
    battle_start(s->kind, 0);
  }
  s_retry_starting = false;
  if (game_state == PLAY) {
    battle_landing_snap();
  } else if (online_mode && net_encounter_pending()) {
    // The server's answer runs the retry once more; a refusal leaves the end screen as it is.
    battle_retry_waiting = 1;
  }
}

void battle_retry_abandon() {
  // The base's way back to the world passes here too: the world's own requests stay then.
  if (game_state != PLAY && game_state != WIN && game_state != LOSE) return;
  battle_retry_waiting = 0;
  net_encounter_abandon();
}
