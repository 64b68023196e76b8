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
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "core/text.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/net.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/encounter.h"
#include "world/world.h"

#include <cstring>

BattleRetrySave battle_retry_save;
int32_t battle_reply_ok = 0;
int32_t battle_query_ok = 0;
int32_t battle_request_sent = 0;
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

// What the kind sets of the world battle's parameters.
static void apply_kind(int32_t kind, int32_t x, int32_t y) {
  switch (kind) {
    case 1: {
      uint32_t h = hash_cell((uint32_t)x, (uint32_t)y, 5) % 10u;
      battle_world_obj = h <= 5 ? 0 : (h <= 7 ? 13 : 9);
      break;
    }
    case 3:
      // Another player's airship: its squad and name, given enemies; a duel's host takes its
      // opponents and their name from the duel instead.
      battle_special_mode = 1;
      set_title(catalogue(1052));
      if (battle_duel == 1) battle_enemy_name = duel_opponent_name;
      break;
    case 4: set_title(catalogue(1046)); break;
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
      break;
    default: break;
  }
}

static void local_start(int32_t kind, int32_t flag) {
  if (kind == 14) return;  // the factory starts from its own lobby
  int32_t x = battle_cell_x, y = battle_cell_y;
  // Kind 3 fights the airship on the cell: none there, nothing starts.
  uint8_t ship_squad[32];
  uint32_t ship_id = 0;
  const char16_t* ship_name = u"";
  if (kind == 3 && battle_duel != 1 && !world_ship_record_at(x, y, ship_squad, &ship_id, &ship_name)) return;
  battle_first_turn_bonus = profile_airship_type() == 6 && kind != 3 && kind != 5;
  battle_is_auto = flag;
  // Every start keeps its own record, so that a retry always replays the battle it follows.
  save_for_retry(kind);
  battle_world_mission = battle_gear_need = battle_special_mode = battle_garrison = 0;
  battle_site_kind = -1;
  world_encounter_kind = kind;
  int32_t level = world_region_site_near(x, y);
  battle_world_level = level > 40 ? 40 : (level < 0 ? 0 : level);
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
  battle_begin();
  battle_reply_ok = 0;
  battle_auto_play = 0;
  battle_site_kind = -1;
  if (game_state != PLAY) return;  // the set-up refused (rules missing)
  if (flag) {
    battle_landing_snap();
    battle_hold = 2;
  }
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
    if (battle_world_condition >= 1 && battle_world_condition <= 4) {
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

void battle_retry() {
  const BattleRetrySave* s = &battle_retry_save;
  if (!s->valid) return;  // nothing was saved for a battle that can be retried
  rng_state = s->rng;
  base_losses_total = s->losses;
  base_kills_total = s->kills;
  unit_recruit_counter = s->recruit_counter;
  squad_stash_len = s->stash_len;
  std::memcpy(squad_stash, s->stash, sizeof squad_stash);
  if (s->ship_engagement) {
    world_engage_ship(0);
  } else {
    battle_start(s->kind, 0);
  }
  battle_landing_snap();
}
